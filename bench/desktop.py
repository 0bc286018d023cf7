#!/usr/bin/python3 -B
"""The window's cost on a virtual display, next to cutecom (a Qt serial terminal from
Debian) measured in the same run: time to the first window and peak resident memory,
and Kelvara's CPU while idle with its port open on a pseudo-terminal.

Usage: desktop.py KELVARA [IDLE_SECONDS [EARLIER_KELVARA]]
With an earlier version of Kelvara, its idle CPU is measured too, in the same way."""
import os
import pty
import sys
import time

from kelvara_session.desktop import VirtualDesktop
from kelvara_session.processes import Processes, wait_for
from kelvara_session.window import KelvaraWindow, xdotool

RUNS = 3


def peak_rss_kb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def first_window(processes, args, environment):
    """Seconds from the start of `args` to its first visible window, and its peak RSS
    two seconds later."""
    start = time.monotonic()
    child = processes.start(args, env=environment)
    wait_for(lambda: xdotool("search", "--onlyvisible", "--pid", str(child.pid)), 30,
             args[0] + "'s window", interval=0.01)
    seconds = time.monotonic() - start
    time.sleep(2)
    rss = peak_rss_kb(child.pid)
    processes.end(child)
    return seconds, rss


def median(values):
    return sorted(values)[len(values) // 2]


def main():
    kelvara = sys.argv[1]
    idle_seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    processes = Processes()
    try:
        VirtualDesktop(processes).start()
        master, slave = pty.openpty()
        environment = dict(os.environ, KELVARA_COM1=os.ttyname(slave))
        results = {}
        for name, args in (("kelvara", [kelvara]), ("cutecom", ["cutecom"])):
            runs = [first_window(processes, args, environment) for _ in range(RUNS)]
            results[name] = (median([r[0] for r in runs]), median([r[1] for r in runs]))
        (k_time, k_rss), (c_time, c_rss) = results["kelvara"], results["cutecom"]
        print("time to first window | kelvara %.2f s | cutecom %.2f s | ratio %.2f"
              % (k_time, c_time, k_time / c_time))
        print("peak RSS | kelvara %d kB | cutecom %d kB | ratio %.2f"
              % (k_rss, c_rss, k_rss / c_rss))

        versions = [("now", kelvara)] + ([("before", sys.argv[3])] if len(sys.argv) > 3 else [])
        for version, program in versions:
            window = KelvaraWindow(processes, program, environment).start()
            window.start_port()
            before = cpu_seconds(window.process.pid)
            time.sleep(idle_seconds)
            used = cpu_seconds(window.process.pid) - before
            print("idle CPU, port open, no data, %s | %.2f %% of one core over %d s"
                  % (version, 100 * used / idle_seconds, idle_seconds))
            processes.end(window.process)
        os.close(master)
    finally:
        processes.end_all()


if __name__ == "__main__":
    main()
