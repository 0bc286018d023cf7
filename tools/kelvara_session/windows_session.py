"""One operator's session with the Windows program under Wine: a virtual desktop,
kelvara.exe, the test spreadsheet that its Excel button opens, and instruments on
pseudo-terminals behind COM1. Everything started here is ended by close()."""
import os
import shutil
import tempfile

from .desktop import VirtualDesktop
from .journal import read_journal
from .processes import Processes, wait_for
from .simulator import Simulator, model_names
from .window import KelvaraWindow, bring_to_front
from .wine import WinePrefix


class TestSheet:
    """What the test spreadsheet shows, read from the file it writes after every change:
    its workbooks, each with its cells and cursor, which one is active, and its events
    ("put Book1 A1 NUMBER 1.45", "key Book1 Return", "workbook Book2 opened", "rejected",
    "call ...") with their times in ms. It opens with one workbook, Book1."""

    def __init__(self, path):
        self.path = path

    def _lines(self):
        try:
            with open(self.path, encoding="utf-8") as sheet:
                return sheet.read().splitlines()
        except FileNotFoundError:
            return []

    def shown(self):
        return bool(self._lines())

    def cells(self, cell_range, workbook="Book1"):
        """{"A1": value} for the cells of the workbook's range ("A1:D1"): a float for a
        number, the text for text, None for an empty cell."""
        first, last = cell_range.split(":")
        held = {}
        for line in self._lines():
            if line.startswith("cell %s " % workbook):
                name, kind, *rest = line[6 + len(workbook):].split(" ", 2)
                text = rest[0] if rest else ""
                held[name] = float(text) if kind == "NUMBER" else text
        result = {}
        for column in range(ord(first[0]), ord(last[0]) + 1):
            for row in range(int(first[1:]), int(last[1:]) + 1):
                name = chr(column) + str(row)
                result[name] = held.get(name)
        return result

    def cursor(self, workbook="Book1"):
        for line in self._lines():
            if line.startswith("cursor %s " % workbook):
                return line.split(" ")[2]
        return ""

    def active(self):
        """The name of the workbook in front; "" while none is open."""
        for line in self._lines():
            if line.startswith("active "):
                return line[7:]
        return ""

    def workbooks(self):
        """{name: (True while open, full name)} of every workbook opened."""
        found = {}
        for line in self._lines():
            if line.startswith("workbook "):
                name, state, full_name = (line[9:].split(" ", 2) + [""])[:3]
                found[name] = (state == "open", full_name)
        return found

    def events(self):
        """[(ms, "put Book1 A1 NUMBER 1.45"), ...] in order."""
        found = []
        for line in self._lines():
            if line.startswith("event "):
                ms, event = line[6:].split(" ", 1)
                found.append((int(ms), event))
        return found

    def play(self, situation, on):
        """Puts the spreadsheet into an operator's situation, or takes it out again:
        "busy" rejects every call, "editing" is a cell being typed into (Ready False, calls
        refused), "dialog" a modal dialog that disables its windows, "late" a spreadsheet
        whose cursor moves 1.5 s after each key, "quit" closes it (its server program ends)
        as the operator closes Excel."""
        flag = self.path + "." + situation
        if on:
            open(flag, "w").close()
        elif os.path.exists(flag):
            os.remove(flag)

    def command(self, text):
        """Does with the workbooks what the operator does in Excel, and waits until it is
        done: "new", "open C:\\folder\\file.csv", "activate Book2", "close Book1"."""
        command = self.path + ".command"
        with open(command + ".new", "w") as file:
            file.write(text + "\n")
        os.replace(command + ".new", command)
        wait_for(lambda: not os.path.exists(command), 20, "the spreadsheet to " + text)


class WindowsSession:
    def __init__(self, program, simulator, server, prefix, environment=None, arguments=()):
        self.program = program
        self.arguments = list(arguments)  # for kelvara.exe, after --defaults
        self.simulator_program = simulator
        self.processes = Processes()
        self.folder = tempfile.mkdtemp(prefix="kelvara-windows-")
        self.wine = WinePrefix(prefix)
        self.server = server
        self.environment = environment or {}
        # COM1 is a link to the instrument's pseudo-terminal, so that the instrument can be
        # replaced while the program runs; COM2 is a port that is missing.
        self.com1 = os.path.join(self.folder, "com1")
        self.office = TestSheet(os.path.join(self.folder, "sheet.txt"))
        self.desktop = None
        self.window = None
        self.instrument = None
        self._seed = 0

    def open(self):
        """Starts the virtual desktop, a simulator on COM1 and kelvara.exe, then clicks
        Excel and waits for the test spreadsheet."""
        self.desktop = VirtualDesktop(self.processes).start()
        self.wine.create()
        self.wine.map_ports({"COM1": self.com1,
                             "COM2": os.path.join(self.folder, "no-such-port")})
        # The server needs the same run-time DLLs as the program.
        self.wine.register_server(self.server, [os.path.dirname(self.program)])
        self.connect_instrument("Macbeth RD-918")
        environment = dict(self.wine.environment, **self.environment,
                           KELVARA_TEST_SHEET=self.wine.windows_path(self.office.path))
        self.window = KelvaraWindow(self.processes,
                                    ["wine", self.program, "--defaults", *self.arguments],
                                    environment, model_names(self.simulator_program))
        self.window.boxes_are_dialogs = False
        self.window.start()
        self.window.click("Excel")
        wait_for(self.office.shown, 30, "the test spreadsheet")
        return self

    def connect_instrument(self, model):
        """Puts a simulator of the model on COM1, in place of what was there."""
        if self.instrument:
            self.instrument.close()
        self._seed += 1
        self.instrument = Simulator(self.processes, self.simulator_program, model, self._seed)
        if os.path.lexists(self.com1):
            os.remove(self.com1)
        os.symlink(self.instrument.port, self.com1)
        return self.instrument

    def spreadsheet_to_front(self):
        bring_to_front("^%s - Test Spreadsheet$" % (self.office.active() or "Book1"))

    def start_windows_program(self, *args):
        """Another Windows program of the prefix, as the operator starts it."""
        return self.processes.start(["wine", *args], env=self.wine.environment)

    def journal(self):
        """The journal of readings in the prefix's local application data."""
        return read_journal(self.wine.local_app_data("Kelvara", "journal"))

    def close(self):
        """Quits the program with its Quit button and ends everything else; returns the
        program's exit status (None if it did not end)."""
        status = None
        if self.window:
            status = self.window.quit() if self.window.alive() else self.window.process.poll()
        if self.instrument:
            self.instrument.close()
        self.processes.end_all()
        self.wine.stop_server()
        shutil.rmtree(self.folder, ignore_errors=True)
        return status
