"""Kelvara's main window, driven as an operator drives it: clicks with the mouse on its
buttons and radio buttons, picks in the popups of its lists with the keyboard."""
import subprocess
import time

from .processes import wait_for

# Places in the client area (523x134) of the window as it opens, docked as designed
# (measured on a picture of it).
BUTTONS = {"Excel": (36, 18), "Start": (84, 18), "Stop": (132, 18), "Quit": (180, 18),
           "Reset": (228, 18)}
RADIOS = {
    "Com 1": (278, 26), "Com 2": (342, 26),
    "Direct": (25, 64), "Y": (85, 64), "M": (130, 64), "C": (175, 64), "K": (220, 64),
    "C M Y K": (265, 64),
    "Enter": (363, 64), "Tab": (430, 64),
}
# The settings row; its first list's field is 20 high, 16 below the row's top. Each list is
# as wide as its entries need in the window's font, so the lists after the first stand
# where that font puts them: they are reached in their tab order, left to right.
SETTINGS_ROW = (11, 79)
LISTS = ["BaudRate", "DataBits", "StopBits", "Parity", "Model", "CR+LF / CR"]
# The entries of the setting lists; the Model list's are given to KelvaraWindow.
ENTRIES = {
    "BaudRate": ["300", "1200", "2400", "4800", "9600", "19200"],
    "DataBits": ["5", "6", "7", "8"],
    "StopBits": ["1", "1.5", "2"],
    "Parity": ["Even", "Mark", "None", "Odd", "Space"],
    "CR+LF / CR": ["CR+LF", "CR", "LF"],
}
STATUS_BAR = (0, 118, 300, 16)  # x, y, width, height of the status text


def bring_to_front(title):
    """Brings the first visible window whose title matches in front; returns its id."""
    found = wait_for(lambda: xdotool("search", "--onlyvisible", "--name", title), 20,
                     "a window titled " + title)
    xdotool("windowactivate", "--sync", found[0])
    wait_for(lambda: xdotool("getactivewindow") == found[:1], 10, title + " in front")
    return found[0]


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


class ProgramWindow:
    """What every way of driving Kelvara's window shares: its process, and Quit."""

    def __init__(self, processes, program, environment):
        self._processes = processes
        self._program = program
        self._environment = environment
        self.process = None

    def alive(self):
        return self.process.poll() is None

    def quit(self, timeout=20):
        """Clicks Quit and returns the program's exit status, or None if it did not end
        within `timeout` seconds (it is then ended by the session)."""
        self.click("Quit")
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None


class KelvaraWindow(ProgramWindow):
    def __init__(self, processes, program, environment, models=(), error_output=None):
        """`program` is the program's path, or a command line that starts it (Wine's);
        `models` the entries of its Model list (simulator.model_names), needed to pick one;
        its error output goes to the file `error_output`, or where the session's goes."""
        super().__init__(processes, program, environment)
        self._entries = dict(ENTRIES, Model=list(models))
        self._error_output = error_output
        self.id = None
        # Qt marks its message boxes as dialogs on X11; under Wine they are normal windows.
        self.boxes_are_dialogs = True

    def start(self):
        return self.launch().shown()

    def launch(self):
        """Starts the program without waiting for its window."""
        # Its error output goes where the session's goes unless asked otherwise, so that
        # whatever it reports there (a sanitizer's findings among them) stays readable.
        command = self._program if isinstance(self._program, list) else [self._program]
        self.process = self._processes.start(command, env=self._environment,
                                             stderr=self._error_output)
        return self

    def shown(self):
        """Waits for the window, framed and in front."""
        self.id = wait_for(self._find, 20, "Kelvara's window")
        # openbox frames and focuses it; clicks before that may be lost.
        wait_for(lambda: xdotool("getactivewindow") == [self.id], 10, "Kelvara in front")
        return self

    def _find(self):
        found = xdotool("search", "--onlyvisible", "--name", "^Kelvara$")
        return found[0] if found else None

    def to_front(self):
        """Brings the window in front, as a click on its frame does."""
        xdotool("windowactivate", "--sync", self.id)

    def click_at(self, x, y):
        self.to_front()
        xdotool("mousemove", "--window", self.id, str(x), str(y), "click", "1")
        # Let the program take the click before the next action.
        time.sleep(0.3)

    def click(self, button):
        """Clicks a toolbar button ("Excel", "Start", ...)."""
        self.click_at(*BUTTONS[button])

    def choose(self, radio):
        """Clicks a radio button ("Com 2", "C M Y K", "Tab", ...)."""
        self.click_at(*RADIOS[radio])

    def pick(self, list_name, entry):
        """Opens a list's popup and picks the entry with the keyboard, as an operator does: a
        click into the first list, Tab to the list, Alt+Down, Home, Down to the entry,
        Return."""
        position = self._entries[list_name].index(entry)
        before = set(self._visible_windows())
        self.click_at(SETTINGS_ROW[0] + 10, SETTINGS_ROW[1] + 26)
        xdotool("key", "--clearmodifiers", *(["Tab"] * LISTS.index(list_name)), "alt+Down")
        wait_for(lambda: set(self._visible_windows()) - before, 5, list_name + " popup")
        xdotool("key", "--clearmodifiers", "Home", *(["Down"] * position), "Return")
        wait_for(lambda: not set(self._visible_windows()) - before, 5,
                 list_name + " popup to close")
        time.sleep(0.2)

    def _visible_windows(self):
        return xdotool("search", "--onlyvisible", "--class", "kelvara")

    def message_boxes(self):
        """The program's message boxes on screen: dialogs captioned "Kelvara.exe"."""
        boxes = []
        for window in xdotool("search", "--onlyvisible", "--name", "^Kelvara.exe$"):
            kind = subprocess.run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"],
                                  capture_output=True, text=True).stdout
            if "DIALOG" in kind or not self.boxes_are_dialogs:
                boxes.append(window)
        return boxes

    def dismiss(self, box):
        """Clicks the box's only button, at its lower right. (Return typed at the box, which
        closes on the key press, left Return repeating in the X server.)"""
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", box))
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        xdotool("windowactivate", "--sync", box)
        xdotool("mousemove", "--window", box, str(width - 50), str(height - 22), "click", "1")
        wait_for(lambda: box not in self.message_boxes(), 5, "the message box to close")

    def answer_yes(self, box):
        """Answers a question box with Yes, through its button's mnemonic."""
        xdotool("windowactivate", "--sync", box)
        xdotool("key", "--window", box, "alt+y")
        wait_for(lambda: box not in self.message_boxes(), 5, "the question to close")

    def start_port(self):
        """Clicks Start and waits until Stop becomes clickable, as the operator sees the
        port open before measuring."""
        x, y = BUTTONS["Stop"]
        stop = (x - 24, y - 16, 48, 32)
        before = self._pixels(stop)
        self.click("Start")
        wait_for(lambda: self._pixels(stop) != before, 10, "Stop to be enabled")

    def status_picture(self):
        """The status text as pixels, to compare with an earlier one."""
        return self._pixels(STATUS_BAR)

    def _pixels(self, area):
        self.to_front()  # a covered part of the window has no pixels
        return subprocess.run(
            ["import", "-window", self.id, "-crop", "%dx%d+%d+%d" % (area[2], area[3], area[0],
                                                                     area[1]),
             "+repage", "rgb:-"], capture_output=True, check=True).stdout
