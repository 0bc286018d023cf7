"""One operator's session: a virtual desktop, Kelvara's window, the office its Excel
button launches, and instruments on pseudo-terminals. Everything started here is ended
by close(), by process id."""
import contextlib
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from . import office
from .desktop import VirtualDesktop
from .journal import read_journal
from .processes import Processes, wait_for
from .simulator import Simulator, model_names
from .window import KelvaraWindow, bring_to_front


class SessionError(Exception):
    pass


class SerialNotes:
    """Kelvara's error output, passed on to the session's as it comes, but for the notes on
    its serial line (kelvara.serial), of which it counts the bytes received. The port's
    thread notes a block before it hands it to the window, and waits until the window has
    taken it into the log."""

    def __init__(self, stream):
        self.received = 0
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        try:
            for line in stream:
                block = re.match(rb"kelvara\.serial: received (\d+) bytes", line)
                if block:
                    self.received += int(block.group(1))
                elif not line.startswith(b"kelvara.serial: "):
                    sys.stderr.buffer.write(line)
                    sys.stderr.flush()
        except (OSError, ValueError):
            pass  # the stream was closed as the program ended


class Session:
    def __init__(self, kelvara, simulator, instruments=None):
        """`instruments`: the text of an instruments file, which Kelvara then finds in its
        configuration folder and the simulator is given, so that its instruments can be
        picked and played."""
        self.kelvara_program = kelvara
        self.simulator_program = simulator
        self._instruments = instruments
        self.processes = Processes()
        self.folder = tempfile.mkdtemp(prefix="kelvara-session-")
        self.office = office.Office(os.path.join(self.folder, "office-profile"))
        # COM1 is a link to the instrument's pseudo-terminal, so that the instrument can be
        # replaced while Kelvara runs; COM2 is a port that is missing.
        self.com1 = os.path.join(self.folder, "com1")
        self.com2 = os.path.join(self.folder, "no-such-port")
        self.config_folder = os.path.join(self.folder, "config")
        self.instruments_file = (os.path.join(self.config_folder, "Kelvara", "instruments.json")
                                 if instruments else None)
        self.data_folder = os.path.join(self.folder, "data")
        self.desktop = None
        self.window = None
        self.instrument = None
        self._seed = 0
        self._line = None
        self._serial = None

    def open(self, while_launching=contextlib.nullcontext):
        """Starts the virtual desktop, a simulator on COM1 and Kelvara, then clicks Excel
        and waits for the spreadsheet, inside the context that `while_launching` makes of
        Kelvara's window."""
        self.desktop = self._start_desktop()
        if self.instruments_file:
            os.makedirs(os.path.dirname(self.instruments_file), exist_ok=True)
            with open(self.instruments_file, "w", encoding="utf-8") as file:
                file.write(self._instruments)
        if office.listening():
            raise SessionError("an office already listens on the pipe \"%s\"; end it first"
                               % office.pipe())
        self.connect_instrument("Macbeth RD-918")
        # Settings and journal of the session's own, so that no run starts from what
        # another one saved.
        environment = dict(os.environ, KELVARA_COM1=self.com1,
                           KELVARA_COM2=self.com2, XDG_CONFIG_HOME=self.config_folder,
                           XDG_DATA_HOME=self.data_folder,
                           KELVARA_OFFICE_PROFILE=self.office.profile)
        self.window = self._start_window(environment)
        with while_launching(self.window):
            self.window.click("Excel")
            self.office.await_sheet()
        return self

    def _start_desktop(self):
        return VirtualDesktop(self.processes).start()

    def _start_window(self, environment):
        # The notes of its serial line tell when it has read what the session wrote.
        rules = "kelvara.serial.debug=true"
        if environment.get("QT_LOGGING_RULES"):
            rules = environment["QT_LOGGING_RULES"] + ";" + rules
        window = KelvaraWindow(self.processes, self.kelvara_program,
                               dict(environment, QT_LOGGING_RULES=rules),
                               model_names(self.simulator_program, self.instruments_file),
                               error_output=subprocess.PIPE).start()
        self._serial = SerialNotes(window.process.stderr)
        return window

    def start_again(self):
        """Quits Kelvara and starts it again on the same settings, as the operator does;
        the office it launched runs on. Returns Quit's exit status."""
        status = self.window.quit()
        self.window = self._start_window(self.window._environment)
        return status

    def bytes_received(self):
        """How many bytes Kelvara has read from its serial port so far."""
        return self._serial.received

    def wait_until_received(self, count, timeout=10):
        """Waits until Kelvara has read `count` bytes in all from its serial port (as
        bytes_received counts them): the bytes are then in the window's log."""
        wait_for(lambda: self._serial.received >= count, timeout,
                 "Kelvara to read %d bytes in all" % count)

    def connect_instrument(self, model):
        """Puts a simulator of the model on COM1, in place of what was there, each with
        values of its own. Kelvara's port must be closed meanwhile, as with a real
        instrument."""
        self._disconnect()
        self._seed += 1
        self.instrument = Simulator(self.processes, self.simulator_program, model, self._seed,
                                    self.instruments_file)
        self._link_com1(self.instrument.port)
        return self.instrument

    def connect_line(self):
        """Puts a bare pseudo-terminal on COM1 and returns the descriptor of its other end,
        for bytes that no instrument model sends on its own (half a line)."""
        self._disconnect()
        master, slave = os.openpty()
        self._line = (master, slave)
        self._link_com1(os.ttyname(slave))
        return master

    def _disconnect(self):
        if self.instrument:
            self.instrument.close()
            self.instrument = None
        if self._line:
            for fd in self._line:
                os.close(fd)
            self._line = None

    def _link_com1(self, device):
        if os.path.lexists(self.com1):
            os.remove(self.com1)
        os.symlink(device, self.com1)

    def journal(self):
        """The journal of readings as rows of fields, without the files' headers; []
        while there is none."""
        return read_journal(os.path.join(self.data_folder, "Kelvara", "journal"))

    def spreadsheet_to_front(self):
        """Brings Calc in front, as the operator does before measuring."""
        bring_to_front("LibreOffice Calc$")

    def close(self):
        """Quits Kelvara with its Quit button and ends everything else the session started.
        Once all is ended, raises SessionError unless Kelvara ended with status 0, here
        or before."""
        status = 0
        if self.window:
            status = self.window.quit() if self.window.alive() else self.window.process.poll()
        self.office.quit()
        self._disconnect()
        self.processes.end_all()
        shutil.rmtree(self.folder, ignore_errors=True)
        if status is None:
            raise SessionError("Kelvara did not end after Quit")
        if status != 0:
            raise SessionError("Kelvara ended with status %d; its error output says why"
                               % status)


def opened(session, **options):
    """Opens a session (this one or the Windows program's) with open()'s options; one that
    fails to open is closed again, so that nothing it started stays behind."""
    try:
        return session.open(**options)
    except BaseException:
        session.close()
        raise


def same_cell(expected, actual):
    """A cell holds the expected text: as a number when Calc read it as one."""
    if isinstance(actual, float):
        try:
            return math.isclose(float(expected), actual, rel_tol=0, abs_tol=1e-9)
        except ValueError:
            return False
    return expected == actual


def address(column, row):
    return chr(ord("A") + column) + str(row + 1)


def wait_for_cells(session, expected, cursor, timeout=30):
    """Polls the sheet until every cell of `expected` ({"A1": "1.45", "B1": None}) holds
    its text and the cell cursor stands on `cursor` ("A3"), that is, until the reading's
    keys have arrived too. Returns whether it came to that, and the cells and the cursor
    as last read, for the failure message."""
    columns = sorted({name.rstrip("0123456789") for name in expected})
    rows = sorted({int(name.lstrip("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) for name in expected})
    cell_range = "%s%d:%s%d" % (columns[0], rows[0], columns[-1], rows[-1])
    deadline = time.monotonic() + timeout
    while True:
        cells = session.office.cells(cell_range)
        cells["cursor"] = session.office.cursor().split(".")[-1].replace("$", "")
        if cells["cursor"] == cursor and all(
                same_cell(text, cells.get(name)) if text is not None else cells.get(name) is None
                for name, text in expected.items()):
            return True, cells
        if time.monotonic() > deadline:
            return False, cells
        time.sleep(0.3)


def change_instrument(session, model, colour=None):
    """What the operator does to measure with another instrument: Stop, pick its model
    (and colour), plug it in, Start, and bring the spreadsheet in front."""
    session.window.click("Stop")
    session.window.pick("Model", model)
    if colour:
        session.window.choose(colour)
    session.connect_instrument(model)
    session.window.start_port()
    session.spreadsheet_to_front()


def measure_rows(session, count, first_row, expect=lambda texts: texts):
    """Measures `count` times, each after the last has landed, expecting one reading per
    row from column A (Enter as the line end): the simulator's texts, or what `expect`
    makes of them. Returns [(row, texts, ok)] and the cells of the last reading as read
    back."""
    results = []
    cells = {}
    for row in range(first_row, first_row + count):
        texts = expect(session.instrument.measure())
        expected = {address(column, row - 1): text for column, text in enumerate(texts)}
        ok, cells = wait_for_cells(session, expected, "A%d" % (row + 1))
        results.append((row, texts, ok))
    return results, cells
