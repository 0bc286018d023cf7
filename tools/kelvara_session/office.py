"""The LibreOffice Calc that Kelvara launches: reached over its UNO pipe, looked into
with calc_cells (in a process of its own, since Python-UNO may crash), and ended again by
the session, since Kelvara never quits it."""
import os
import re
import subprocess
import time

import uno
from com.sun.star.connection import NoConnectException

from .processes import end_pid, wait_for



def pipe():
    """The pipe that Kelvara's Excel button launches the office on: one per display, named
    as Kelvara names it, unless KELVARA_SESSION_PIPE names another (older versions of
    Kelvara, which a benchmark measures side by side, used one pipe for all)."""
    if os.environ.get("KELVARA_SESSION_PIPE"):
        return os.environ["KELVARA_SESSION_PIPE"]
    display = os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY") or "none"
    return "kelvara-" + re.sub(r"[^A-Za-z0-9.-]", "_", display[1:] if display[0] == ":" else display)
# The folder that holds this package, for the processes that import it too.
TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def connect(name, attempts=1):
    """The component context of the office on the pipe, tried `attempts` times 100 ms
    apart; NoConnectException when nothing listens there."""
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    for attempt in range(attempts):
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % name)
        except NoConnectException:
            if attempt == attempts - 1:
                raise
            time.sleep(0.1)


def front_document(remote):
    """The document in front of the office reached through `connect`."""
    desktop = remote.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop",
                                                              remote)
    return desktop.getCurrentComponent()


def listening(name=None):
    """Whether an office already serves the pipe (Kelvara would use that one)."""
    try:
        connect(name or pipe())
        return True
    except NoConnectException:
        return False


def _calc_cells(*args):
    environment = dict(os.environ, PYTHONPATH=TOOLS)
    for attempt in range(2):
        done = subprocess.run(["/usr/bin/python3", "-m", "kelvara_session.calc_cells", pipe(),
                               *args], capture_output=True, text=True, timeout=90,
                              env=environment)
        # A look that died of a signal (Python-UNO crashing) is taken again; it changes
        # nothing in the office.
        if done.returncode < 0 and args[0] in ("cells", "cursor") and attempt == 0:
            continue
        break
    if done.returncode != 0:
        raise RuntimeError("calc_cells %s: exit status %d: %s"
                           % (" ".join(args), done.returncode, done.stderr.strip()))
    return done.stdout


class Office:
    def __init__(self, profile):
        self.profile = profile

    def pids(self):
        found = subprocess.run(["pgrep", "-f", self.profile], capture_output=True, text=True)
        return [int(pid) for pid in found.stdout.split()]

    def await_sheet(self, timeout=60):
        """Waits until the office that the Excel button launched shows a spreadsheet."""
        wait_for(lambda: self.pids() and listening(), timeout, "the office to listen")
        return _calc_cells("reset")

    def reset(self):
        """Empties the sheet and puts the cursor on A1."""
        _calc_cells("reset")

    def new_spreadsheet(self):
        """Opens a second, empty spreadsheet in front of the first."""
        _calc_cells("new")

    def close_front(self):
        """Closes the document in front without saving."""
        _calc_cells("close-front")

    def cells(self, cell_range):
        """{"A1": value} for the cells of the range: a float for a number, the text for
        text, None for an empty cell."""
        result = {}
        for line in _calc_cells("cells", cell_range).splitlines():
            name, kind, *rest = line.split(" ", 2)
            text = rest[0] if rest else None
            result[name] = float(text) if kind == "NUMBER" else text
        return result

    def text(self, cell):
        """The text the cell shows: a number as the office's locale writes it."""
        return _calc_cells("text", cell).rstrip("\n")

    def cursor(self):
        return _calc_cells("cursor").strip()

    def documents(self):
        """How many documents the office has open."""
        return int(_calc_cells("documents"))

    def editing(self):
        """Whether a cell of the spreadsheet in front is being edited."""
        return _calc_cells("editing").strip() == "editing"

    def type_keys(self, *keys):
        """Keys typed into the spreadsheet in front through the office's own toolkit ("x",
        "Return", "ctrl+1"), where no tool of the window system reaches it (Wayland)."""
        _calc_cells("type", *keys)

    def quit(self):
        """Closes every document without saving, ends the office cleanly, and makes sure
        of it by process id."""
        if self.pids():
            try:
                _calc_cells("quit")
            except (RuntimeError, subprocess.TimeoutExpired):
                pass
        for _ in range(50):
            if not self.pids():
                return
            time.sleep(0.1)
        for pid in self.pids():
            end_pid(pid)
