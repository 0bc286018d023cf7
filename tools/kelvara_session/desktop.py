"""A virtual display with a window manager, for programs that need focus and clicks."""
import os
import subprocess
import unittest

from .processes import Processes, wait_for


class VirtualDesktop:
    """Xvfb on a display number it picks itself, with openbox on it."""

    def __init__(self, processes, size="1024x768"):
        self._processes = processes
        self._size = size
        self.display = None

    def start(self):
        # Xvfb reports the display it chose: a lock file in another /tmp would hide a
        # display number in use from us.
        read_end, write_end = os.pipe()
        self._processes.start(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self._size + "x24",
             "-nolisten", "tcp"], pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as report:
            number = report.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        os.environ["DISPLAY"] = self.display
        self._processes.start(["openbox", "--sm-disable"])
        wait_for(self._window_manager_ready, 15, "openbox")
        return self

    @staticmethod
    def _window_manager_ready():
        check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                               capture_output=True, text=True)
        return "window id" in check.stdout

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class DesktopTestCase(unittest.TestCase):
    """Tests that share one virtual desktop, started for their class; `processes` ends
    everything they started there."""

    @classmethod
    def setUpClass(cls):
        cls.processes = Processes()
        try:
            VirtualDesktop(cls.processes).start()
        except BaseException:
            cls.processes.end_all()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.processes.end_all()
