#!/usr/bin/python3 -B
"""A bar left floating comes back above the main window on a native Wayland desktop
(weston, no X). weston's scene graph, which it shows to a debugging client, says how the
windows are stacked; Kelvara starts from saved settings with the Com Port bar floating.

Usage: test_wayland_bar.py KELVARA [unittest arguments]"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from kelvara_session.processes import Processes, wait_for

PROGRAM = None
SETTINGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "floating-com-port-bar.conf")


class WaylandBarTest(unittest.TestCase):
    def setUp(self):
        self.processes = Processes()
        self.folder = tempfile.mkdtemp(prefix="kelvara-wayland-bar-")
        runtime = tempfile.mkdtemp(prefix="wayland-", dir=self.folder)  # 0700
        socket = "wl-kelvara-bar-%d" % os.getpid()
        self.environment = dict(os.environ, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=socket,
                                QT_QPA_PLATFORM="wayland",
                                XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                                XDG_DATA_HOME=os.path.join(self.folder, "data"))
        self.environment.pop("DISPLAY", None)
        # --debug lets weston-debug read the scene graph.
        self.processes.start(["weston", "--backend=headless-backend.so", "--socket=" + socket,
                              "--idle-time=0", "--debug"], env=self.environment)
        wait_for(lambda: os.path.exists(os.path.join(runtime, socket)), 20, "weston")

    def tearDown(self):
        self.processes.end_all()
        shutil.rmtree(self.folder, ignore_errors=True)

    def stacking(self):
        """Kelvara's windows by their titles, from the top down."""
        debug = subprocess.Popen(["weston-debug", "scene-graph"], env=self.environment,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        time.sleep(1)  # it writes the graph at once, then waits for more
        debug.terminate()
        out = debug.communicate()[0]
        titles = []
        for line in out.splitlines():
            if "top-level window '" in line and " of kelvara" in line:
                titles.append(line.split("top-level window '", 1)[1].split("'", 1)[0])
        return titles

    def test_the_floating_com_port_bar_is_above_the_window(self):
        os.makedirs(os.path.join(self.folder, "config", "Kelvara"))
        shutil.copy(SETTINGS, os.path.join(self.folder, "config", "Kelvara", "Kelvara.conf"))
        self.processes.start([PROGRAM], env=self.environment)
        def both():
            titles = self.stacking()
            return titles if len(titles) == 2 else None

        order = wait_for(both, 20, "Kelvara's window and the floating bar")
        self.assertEqual(order, ["ToolWindowCom", "Kelvara"])


if __name__ == "__main__":
    PROGRAM = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
