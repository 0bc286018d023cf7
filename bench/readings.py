#!/usr/bin/python3 -B
"""Readings on their way to the journal and the plant's broker, with the real program on a
virtual display, Debian's mosquitto on a loopback port and a subscriber, and "Macbeth
RD-918" lines written straight to the pseudo-terminal that Kelvara reads as COM1:

- stalled: Start pressed without a spreadsheet, so that every reading waits for one; 30
  readings one at a time, from each reading's last byte written to its "received" row in
  the day's journal file and to its message at the subscriber; p50, p95, the longest and
  how many arrived within the time-out;
- burst: with --spreadsheet off, 10,000 readings written as fast as the pseudo-terminal
  takes them; the time until all are in the journal and at the subscriber, the peak
  resident memory, and the longest the window takes to answer a window-manager ping
  meanwhile, beside an idle window's.

Usage: readings.py stalled KELVARA KELVARA_SIM LABEL
       readings.py burst KELVARA KELVARA_SIM WINDOW_ANSWER IDLE_WINDOW LABEL"""
import json
import os
import pty
import shutil
import sys
import tempfile
import threading
import time
import tty

from kelvara_session.broker import Broker, Subscriber
from kelvara_session.desktop import VirtualDesktop
from kelvara_session.processes import Processes, wait_for
from kelvara_session.simulator import model_names
from kelvara_session.window import KelvaraWindow
from kelvara_session.window_answer import WindowAnswers

MODEL = "Macbeth RD-918"
STATION = "bench-1"
READINGS = 30
WAIT = 3.0  # the longest a reading is waited for before the next is written
GAP = 0.1  # between one reading's arrival (or time-out) and the next
LATE = 5.0  # after the last reading, for any that come late
BURST = 10000
BURST_TIME_OUT = 600.0


def line(value):
    """A Macbeth RD-918 line: "D   1.45", its sign column at 4."""
    return ("D   %4.2f\r\n" % value).encode("ascii")


def peak_rss_kb(pid):
    with open("/proc/%d/status" % pid) as status:
        for entry in status:
            if entry.startswith("VmHWM:"):
                return int(entry.split()[1])
    return 0


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


class JournalRows:
    """Follows the day files of a journal folder from a thread, polling every `interval`
    seconds, and keeps each new "received" row's values with the moment it was seen."""

    def __init__(self, folder, interval):
        self._folder = folder
        self._interval = interval
        self._offsets = {}
        self._lock = threading.Lock()
        self._stopped = threading.Event()
        self.received = []  # (moment seen, first value)
        self._thread = threading.Thread(target=self._follow, daemon=True)
        self._thread.start()

    def count(self):
        with self._lock:
            return len(self.received)

    def seen(self):
        with self._lock:
            return list(self.received)

    def close(self):
        self._stopped.set()
        self._thread.join()

    def _follow(self):
        while not self._stopped.wait(self._interval):
            names = sorted(os.listdir(self._folder)) if os.path.isdir(self._folder) else []
            for name in names:
                self._read_new(os.path.join(self._folder, name))

    def _read_new(self, path):
        offset = self._offsets.get(path, 0)
        with open(path, "rb") as file:
            file.seek(offset)
            data = file.read()
        now = time.monotonic()
        complete = data.rfind(b"\n") + 1  # a row still being written waits for its end
        self._offsets[path] = offset + complete
        rows = []
        for row in data[:complete].decode("utf-8").splitlines():
            fields = row.split(",")
            if len(fields) > 5 and fields[4] == "received":
                rows.append((now, fields[5].strip()))
        if rows:
            with self._lock:
                self.received += rows


class TimedSubscriber(Subscriber):
    """The tests' subscriber, keeping the moment each reading's message arrived too."""

    def __init__(self, broker, name):
        self.arrivals = []  # (moment, payload text)
        super().__init__(broker, name=name)

    def _keep(self, client, userdata, message):
        moment = time.monotonic()
        super()._keep(client, userdata, message)
        if message.topic.endswith("/readings"):
            with self._lock:
                self.arrivals.append((moment, message.payload.decode("utf-8")))

    def count(self):
        with self._lock:
            return len(self.arrivals)

    def seen(self):
        with self._lock:
            return list(self.arrivals)


class Bench:
    """A virtual desktop, a broker with a subscriber, and Kelvara on a pseudo-terminal of
    its own, with its settings and journal in a temporary folder."""

    def __init__(self, kelvara, simulator, journal_interval):
        self.processes = Processes()
        self.folder = tempfile.mkdtemp(prefix="kelvara-bench-readings-")
        self.subscriber = self.journal = self.window = self.errors = None
        self.master = self.slave = None
        self._kelvara = kelvara
        self._simulator = simulator
        self._journal_interval = journal_interval

    def open(self, *arguments, spreadsheet=True):
        VirtualDesktop(self.processes).start()
        broker_folder = os.path.join(self.folder, "broker")
        os.makedirs(broker_folder)
        broker = Broker(self.processes, broker_folder).start()
        self.subscriber = TimedSubscriber(broker, "bench-readings-subscriber")
        self.master, self.slave = pty.openpty()
        tty.setraw(self.slave)  # until Kelvara opens it with its own settings
        environment = dict(os.environ, KELVARA_COM1=os.ttyname(self.slave),
                           XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                           XDG_DATA_HOME=os.path.join(self.folder, "data"))
        self.journal = JournalRows(os.path.join(self.folder, "data", "Kelvara", "journal"),
                                   self._journal_interval)
        self.errors = open(os.path.join(self.folder, "errors.txt"), "wb")
        self.window = KelvaraWindow(
            self.processes, [self._kelvara, "--broker", broker.url, "--station", STATION,
                             *arguments],
            environment, model_names(self._simulator), self.errors).start()
        self.window.pick("Model", MODEL)
        self.window.click("Start")
        if spreadsheet:
            # No office was launched: the window says so once.
            self.window.dismiss(wait_for(self.window.message_boxes, 10, "the spreadsheet's box")[0])
        # Connected and subscribed: the station's retained status has come.
        wait_for(lambda: "online" in self.subscriber.on("kelvara/%s/status" % STATION), 20,
                 "the station online at the subscriber")
        # Whatever Kelvara sends the instrument is read and dropped.
        threading.Thread(target=self._drain, daemon=True).start()
        return self

    def _drain(self):
        try:
            while os.read(self.master, 4096):
                pass
        except OSError:
            pass

    def write(self, data):
        """Writes all of `data` to the instrument's end; the moment its last byte went."""
        view = memoryview(data)
        while view:
            view = view[os.write(self.master, view):]
        return time.monotonic()

    def close(self):
        if self.journal:
            self.journal.close()
        if self.subscriber:
            self.subscriber.close()
        self.processes.end_all()
        for descriptor in (self.master, self.slave):
            if descriptor is not None:
                os.close(descriptor)
        if self.errors:
            self.errors.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def stalled(kelvara, simulator, label):
    bench = Bench(kelvara, simulator, journal_interval=0.001)
    try:
        bench.open()
        written = []
        for index in range(READINGS):
            # A value of its own (1.00, 1.01, ...) tells each reading's row and message.
            written.append(bench.write(line(1 + index / 100)))
            deadline = time.monotonic() + WAIT
            while time.monotonic() < deadline and (bench.journal.count() <= index or
                                                   bench.subscriber.count() <= index):
                time.sleep(0.001)
            time.sleep(GAP)
        time.sleep(LATE)
        rows = bench.journal.seen()
        messages = bench.subscriber.seen()
    finally:
        bench.close()

    def arrivals(values):
        """Milliseconds from each reading's last byte to its first arrival, for those that
        arrived."""
        first = {}
        for moment, value in values:
            first.setdefault(round(100 * float(value)) - 100, moment)
        return [1000 * (first[i] - written[i]) for i in range(READINGS) if i in first]

    journal = arrivals(rows)
    broker = arrivals([(moment, json.loads(payload)["values"][0])
                       for moment, payload in messages])
    for what, times in (("its received row in the journal", journal),
                        ("its message at the subscriber", broker)):
        figures = ("p50 %.1f ms | p95 %.1f ms | longest %.1f ms"
                   % (percentile(times, 0.5), percentile(times, 0.95), max(times))
                   if times else "no figures")
        print("%s: last byte to %s, spreadsheet stalled, %d readings one at a time | %s | "
              "%d of %d arrived (each waited for %.0f s, the last %.0f s more)"
              % (label, what, READINGS, figures, len(times), READINGS, WAIT, WAIT + LATE))


def burst(kelvara, simulator, pinger, idle_window, label):
    WindowAnswers.idle_window = idle_window
    bench = Bench(kelvara, simulator, journal_interval=0.02)
    try:
        bench.open("--spreadsheet", "off", spreadsheet=False)
        pid = bench.window.process.pid
        rss_before = peak_rss_kb(pid)
        values = [0.05 + (index % 246) / 100 for index in range(BURST)]
        data = b"".join(line(value) for value in values)
        with WindowAnswers(pinger, bench.window.id) as answers:
            start = time.monotonic()
            last_byte = bench.write(data) - start
            deadline = start + BURST_TIME_OUT
            journalled = delivered = None
            while time.monotonic() < deadline and (journalled is None or delivered is None):
                now = time.monotonic() - start
                if journalled is None and bench.journal.count() >= BURST:
                    journalled = now
                if delivered is None and bench.subscriber.count() >= BURST:
                    delivered = now
                time.sleep(0.02)
        rss_peak = peak_rss_kb(pid)
        rows = [float(value) for _, value in bench.journal.seen()]
        messages = [json.loads(payload)["values"][0] for _, payload in bench.subscriber.seen()]
    finally:
        bench.close()

    def when(seconds):
        return "%.2f s" % seconds if seconds is not None else "not within %.0f s" % BURST_TIME_OUT

    def in_order(got):
        """Whether what arrived is every reading once, in the order written."""
        return "in order" if len(got) == BURST and all(
            abs(a - b) < 1e-9 for a, b in zip(got, values)) else "NOT every reading in order"

    print("%s: a burst of %d readings, --spreadsheet off, from the first byte | last byte "
          "written after %.2f s | all in the journal after %s (%d rows, %s) | all at the "
          "subscriber after %s (%d messages, %s) | %.0f readings per second to both"
          % (label, BURST, last_byte, when(journalled), len(rows), in_order(rows),
             when(delivered), len(messages), in_order(messages),
             BURST / max(journalled or 0, delivered or 0) if journalled and delivered else 0))
    print("%s: peak RSS during a burst of %d readings, --spreadsheet off | %d kB before | "
          "%d kB at its peak" % (label, BURST, rss_before, rss_peak))
    print("%s: longest the window takes to answer during a burst of %d readings, "
          "--spreadsheet off | %.1f ms (p99 %.1f ms, %d pings, %d unanswered; an idle window "
          "beside it: longest %.1f ms)"
          % (label, BURST, answers.longest, answers.p99, answers.count, answers.unanswered,
             answers.beside.longest))


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "stalled":
        stalled(*sys.argv[2:5])
    elif len(sys.argv) == 7 and sys.argv[1] == "burst":
        burst(*sys.argv[2:7])
    else:
        raise SystemExit(__doc__.split("Usage: ", 1)[1])


if __name__ == "__main__":
    main()
