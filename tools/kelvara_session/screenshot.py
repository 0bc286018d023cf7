"""A picture of the main window as it opens, frame included, on a virtual display with a
window manager.

Usage: PYTHONPATH=tools python3 -m kelvara_session.screenshot KELVARA OUTPUT.png"""
import os
import subprocess
import sys
import time

from .desktop import VirtualDesktop
from .processes import Processes, wait_for
from .window import KelvaraWindow


def frame_extents(window):
    """(left, right, top, bottom) of the frame that the window manager put around the
    window, or None while there is none."""
    answer = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"],
                            capture_output=True, text=True).stdout
    if " = " not in answer:
        return None
    return tuple(int(part) for part in answer.split(" = ")[1].split(","))


def client_geometry(window):
    """(x, y, width, height) of the window's client area on the screen."""
    answer = subprocess.run(["xwininfo", "-id", window], capture_output=True,
                            text=True).stdout
    fields = dict(line.strip().split(": ", 1) for line in answer.splitlines() if ": " in line)
    return tuple(int(fields[name]) for name in ("Absolute upper-left X", "Absolute upper-left Y",
                                                "Width", "Height"))


def main():
    program, output = sys.argv[1:3]
    processes = Processes()
    try:
        VirtualDesktop(processes).start()
        # As on the first start: the saved settings are neither read nor, since the
        # program is ended rather than quit, written.
        window = KelvaraWindow(processes, [program, "--defaults"], os.environ).start()
        left, right, top, bottom = wait_for(lambda: frame_extents(window.id), 10,
                                            "the window manager's frame")
        time.sleep(1)  # let Qt paint the framed window
        x, y, width, height = client_geometry(window.id)
        os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (
            width + left + right, height + top + bottom, x - left, y - top), "+repage", output],
            check=True)
        print("wrote %s (client area %dx%d)" % (output, width, height))
    finally:
        processes.end_all()


if __name__ == "__main__":
    main()
