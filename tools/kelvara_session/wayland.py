"""Kelvara and the office on a native Wayland desktop: weston without a screen, no X at all.
No X tool reaches a Wayland window, so Kelvara is driven through its accessibility
interface (AT-SPI), and the office through its own toolkit and its accessibility
interface. Needs a session bus: run under dbus-run-session. Debian's /usr/bin/python3
only (pyatspi)."""
import os
import tempfile

import pyatspi

from .processes import wait_for
from .session import Session
from .window import ProgramWindow


class WaylandDesktop:
    """weston's headless back end on a socket of its own. Once started, this process and
    every program it starts see only Wayland. Its runtime folder lies in `folder`, which the
    session removes as it closes."""

    def __init__(self, processes, folder):
        self.processes = processes
        self.runtime = tempfile.mkdtemp(prefix="wayland-", dir=folder)  # 0700, as Wayland asks
        self.socket = "wl-kelvara-%d" % os.getpid()

    def start(self):
        self.processes.start(["weston", "--backend=headless-backend.so",
                              "--socket=" + self.socket, "--idle-time=0"],
                             env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime))
        wait_for(lambda: os.path.exists(os.path.join(self.runtime, self.socket)), 20,
                 "weston")
        os.environ.pop("DISPLAY", None)
        os.environ.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket,
                          QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                          SAL_USE_VCLPLUGIN="gtk3", GDK_BACKEND="wayland")
        pyatspi.Registry.getDesktop(0)  # the accessibility bus, before the programs start
        return self


def _named(root, role, name):
    return pyatspi.findDescendant(root, lambda node: node is not None and
                                  node.getRoleName() == role and node.name == name)


def _application(name, pid=None):
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == name and \
                (pid is None or application.get_process_id() == pid):
            return application
    return None


class AccessibleWindow(ProgramWindow):
    """Kelvara's window, its buttons pressed through their accessible actions."""

    def __init__(self, processes, program, environment):
        super().__init__(processes, program, environment)
        self._application = None

    def start(self):
        self.process = self._processes.start([self._program], env=self._environment,
                                             stderr=None)
        self._application = wait_for(lambda: _application("Kelvara.exe", self.process.pid),
                                     30, "Kelvara on the accessibility bus")
        wait_for(lambda: _named(self._application, "push button", "Excel"), 20,
                 "Kelvara's buttons")
        return self

    def _act(self, role, name):
        node = wait_for(lambda: _named(self._application, role, name), 10, name)
        node.queryAction().doAction(0)

    def click(self, button):
        self._act("push button", button)

    def choose(self, radio):
        self._act("radio button", radio)

    def status(self):
        """The status bar's message, as a screen reader reads it."""
        bar = pyatspi.findDescendant(self._application, lambda node: node is not None and
                                     node.getRoleName() == "status bar")
        return bar.name if bar is not None else None

    def start_port(self):
        self.click("Start")
        wait_for(lambda: _named(self._application, "push button", "Stop").getState()
                 .contains(pyatspi.STATE_ENABLED), 10, "Stop to be enabled")


class WaylandSession(Session):
    """A session (see Session) on a native Wayland desktop."""

    def _start_desktop(self):
        return WaylandDesktop(self.processes, self.folder).start()

    def _start_window(self, environment):
        return AccessibleWindow(self.processes, self.kelvara_program, environment).start()

    def spreadsheet_to_front(self):
        """Nothing to do: the keys go to the spreadsheet wherever it stands."""

    def office_dialog(self, title):
        """The office's dialog of that title, while it is open; None otherwise."""
        office = _application("soffice")
        for window in office or []:
            if window is not None and window.getRoleName() == "dialog" and window.name == title:
                return window
        return None

    def cancel_office_dialog(self, title):
        dialog = wait_for(lambda: self.office_dialog(title), 20, title)
        _named(dialog, "push button", "Cancel").queryAction().doAction(0)
        wait_for(lambda: self.office_dialog(title) is None, 20, title + " to close")
