#!/usr/bin/python3 -B
"""The Windows program under Wine, driven through its window as an operator drives it,
with the instrument simulator on COM1 and the test automation server standing in for
Excel: a small spreadsheet window that takes the values and the keys. The session runs
in a German (comma-decimal) locale. Then a reading published to Debian's mosquitto on the
host's loopback, which Wine reaches, as the plant's broker, also over TLS and to one that
admits only stations with a certificate, and a station without a window that taskkill
ends. Then the installer: a silent install, the installed program's window, and a silent
uninstall that leaves nothing behind. And the window's tests that need no window, built for
Windows (the serial ports, the keyring).

Usage: test_windows.py KELVARA_EXE KELVARA_SIM TEST_SERVER_DLL SETUP_EXE WINE_PREFIX
                       GUI_TESTS_FOLDER QT_FOR_WINDOWS"""
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from kelvara_session.broker import (Broker, Subscriber, make_authority, make_client_certificate,
                                    make_server_certificate)
from kelvara_session.desktop import VirtualDesktop
from kelvara_session.journal import read_journal, reading_id
from kelvara_session.processes import Processes, wait_for
from kelvara_session.simulator import Simulator
from kelvara_session.session import (address, change_instrument, measure_rows, opened,
                                     same_cell, wait_for_cells)
from kelvara_session.window import KelvaraWindow, bring_to_front, xdotool
from kelvara_session.windows_session import WindowsSession
from kelvara_session.wine import WinePrefix

ARGUMENTS = {}

# (model, colour): a densitometer of each family, four colours in a row, and the TC-6DS,
# whose values the program itself writes.
CASES = [
    ("Macbeth RD-918", None),
    ("X-Rite All", None),
    ("Macbeth RD-1151PB", "C M Y K"),
    ("TC-6DS Density", None),
]

# The calls that write one value, as the server receives them: Excel shown, the active
# cell of the reading's workbook asked for through its window (found once for the
# reading), and the value written, all with the system's default locale.
VALUE_CALLS = [
    "call names Application Visible count=1 iid=null locale=0800",
    "call invoke Application.Visible locale=0800 flags=4 args=1 named=1 namedId=-3 type=8 "
    "text=True",
    "call names Window ActiveCell count=1 iid=null locale=0800",
    "call invoke Window.ActiveCell locale=0800 flags=2 args=0 named=0",
    "call names Range Value count=1 iid=null locale=0800",
    "call invoke Range.Value locale=0800 flags=4 args=1 named=1 namedId=-3 type=5 number=",
]


class WindowsProgramTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # With --verbose, whose log a program without a console writes to its log file.
        cls.session = opened(WindowsSession(ARGUMENTS["program"], ARGUMENTS["simulator"],
                                            ARGUMENTS["server"], ARGUMENTS["prefix"],
                                            {"LANG": "de_DE.UTF-8", "LC_ALL": "de_DE.UTF-8"},
                                            arguments=["--verbose"]))

    @classmethod
    def tearDownClass(cls):
        status = cls.session.close()
        if status != 0:
            raise AssertionError("kelvara.exe ended with status %s after Quit" % status)

    def test_1_each_model_fills_its_cells_with_numbers(self):
        journalled = len(self.session.journal())
        row = 1
        for model, colour in CASES:
            with self.subTest(model=model, colour=colour):
                change_instrument(self.session, model, colour)
                results, cells = measure_rows(self.session, 2, row)
                for landed_row, texts, ok in results:
                    self.assertTrue(ok, "row %d should hold %s as numbers; the sheet holds %s"
                                    % (landed_row, texts, cells))
            row += 2
        events = self.session.office.events()
        self.assertIn("decimal mark ,", [e for _, e in events], "a comma-decimal locale")
        self.assertEqual([e for _, e in events if e.startswith("rejected")], [])
        self.check_each_value_is_written_by_the_call_table(events)
        self.check_each_key_waits_half_a_second(events)
        # Each reading's two rows in the journal, under the user's local application data,
        # in the order of the readings. The spreadsheet, a program of its own, shows the
        # last key a moment before the program, which reads the cursor back, has journalled
        # the reading as delivered; the next reading may be received meanwhile.
        expected = [["received", "delivered"]] * (2 * len(CASES))
        try:
            wait_for(lambda: len(self.session.journal()) - journalled >= 2 * len(expected), 10,
                     "the journal's rows")
        except TimeoutError:
            pass  # the comparison below shows what is there
        outcomes = {}
        for row in self.session.journal()[journalled:]:
            outcomes.setdefault(reading_id(row), []).append(row[4])
        self.assertEqual(list(outcomes.values()), expected)

        # The way of each reading, in the log file, where the operator can read it.
        log_file = self.session.wine.local_app_data("Kelvara", "log", "kelvara.log")
        with open(log_file, encoding="utf-8") as file:
            log = file.read()
        for expected in ("kelvara.serial debug: COM1", "kelvara.capture debug: line ",
                         "kelvara.delivery debug: ", "kelvara.keys debug: "):
            self.assertIn(expected, log)

    def check_each_value_is_written_by_the_call_table(self, events):
        names = [event for _, event in events]
        puts = [at for at, event in enumerate(names) if event.startswith("put ")]
        self.assertTrue(puts)
        for at in puts:
            calls = [event for event in names[:at]
                     if event.startswith("call ")][-len(VALUE_CALLS):]
            self.assertEqual([call[:len(expected)] for call, expected in zip(calls, VALUE_CALLS)],
                             VALUE_CALLS, "the calls before " + names[at])
            self.assertIn(" NUMBER ", names[at])

    def check_each_key_waits_half_a_second(self, events):
        steps = [(ms, event) for ms, event in events if event.startswith(("put ", "key "))]
        for (before, _), (ms, event) in zip(steps, steps[1:]):
            if event.startswith("key "):
                self.assertGreaterEqual(ms - before, 495, "the pause before " + event)

    def test_2_a_busy_spreadsheet_holds_the_reading_without_a_message(self):
        """Excel busy, a cell being edited, a dialog open, each during a four-value reading:
        nothing lands and no box opens; the status says why; the reading lands whole, and
        its keys move the spreadsheet's cursor, once Excel is ready. Kelvara's own window is
        in front meanwhile: the keys do not go there."""
        session, sheet, window = self.session, self.session.office, self.session.window
        change_instrument(session, "X-Rite All")
        row = 2 * len(CASES) + 1  # the row after the models'
        for situation in ("busy", "editing", "dialog"):
            with self.subTest(situation=situation):
                sheet.play(situation, True)
                try:
                    window.to_front()
                    texts = session.instrument.measure()
                    time.sleep(3)  # many ticks try the reading meanwhile
                    self.assertEqual(window.message_boxes(), [], "no message for " + situation)
                    self.assertEqual(
                        [e for _, e in sheet.events() if e.startswith("put Book1 A%d " % row)], [],
                        "nothing written while " + situation)
                finally:
                    sheet.play(situation, False)
                expected = {address(column, row - 1): text for column, text in enumerate(texts)}
                ok, cells = wait_for_cells(session, expected, "A%d" % (row + 1))
                self.assertTrue(ok, "the reading should land once the spreadsheet is ready; "
                                "the sheet holds %s" % cells)
                puts = [e for _, e in sheet.events()
                        if re.match(r"put Book1 [A-Z]+%d " % row, e)]
                self.assertEqual(len(puts), 4, "each value written once: %s" % puts)
                row += 1


    def test_3_readings_land_behind_another_program(self):
        """Notepad in front during four-value readings and a burst of fifty one-value ones:
        every value in its own cell of the spreadsheet behind it."""
        session = self.session
        notepad = session.start_windows_program("notepad")
        # Its window shows first: one that appears while a list of Kelvara's is open
        # takes the focus and closes the list.
        bring_to_front("Notepad")
        try:
            row = 2 * len(CASES) + 4  # the row after the busy cases'
            for model, count in (("X-Rite All", 3), ("Macbeth RD-918", 50)):
                with self.subTest(model=model):
                    change_instrument(session, model)
                    bring_to_front("Notepad")
                    readings = [session.instrument.measure() for _ in range(count)]
                    expected = {}
                    for index, texts in enumerate(readings):
                        expected.update({address(column, row - 1 + index): text
                                         for column, text in enumerate(texts)})
                    row += count
                    ok, cells = wait_for_cells(session, expected, "A%d" % row, timeout=180)
                    self.assertTrue(ok, "%d readings behind Notepad; the sheet holds %s"
                                    % (count, cells))
        finally:
            session.processes.end(notepad)

    def test_4_excel_closed_between_readings_brings_the_excel_button_back(self):
        """The operator closes Excel while no reading is on its way: the program notices by
        itself, as the status says, with no message; the next reading waits for the Excel
        that the Excel button launches, and lands there."""
        session, sheet, window = self.session, self.session.office, self.session.window
        change_instrument(session, "Macbeth RD-918")
        status = window.status_picture()
        close_excel(sheet)
        wait_for(lambda: window.status_picture() != status, 30,
                 "the status to say that the spreadsheet has closed")
        texts = session.instrument.measure()
        window.click("Excel")
        expected = {address(column, 0): text for column, text in enumerate(texts)}
        ok, cells = wait_for_cells(session, expected, "A2", timeout=60)
        self.assertTrue(ok, "the reading kept for the new Excel; its sheet holds %s" % cells)
        self.assertEqual(window.message_boxes(), [])

    def test_4_excel_closed_mid_reading_costs_one_message_and_no_reading(self):
        """The operator closes Excel while a reading waits for its dialog: the reading fails
        once, with one message, the Excel button works again, and the reading lands in the
        Excel it launches."""
        session, sheet, window = self.session, self.session.office, self.session.window
        change_instrument(session, "Macbeth RD-918")
        opened = len(calls(sheet, "dialog opened"))
        sheet.play("dialog", True)
        try:
            wait_for(lambda: len(calls(sheet, "dialog opened")) > opened, 10, "the dialog")
            # Each try of the reading's first value looks at the workbook in front first.
            tries = len(calls(sheet, "invoke Application.ActiveWorkbook"))
            texts = session.instrument.measure()
            wait_for(lambda: len(calls(sheet, "invoke Application.ActiveWorkbook")) > tries + 3,
                     30, "the reading to wait for the dialog")
            close_excel(sheet)
        finally:
            sheet.play("dialog", False)
        boxes = wait_for(window.message_boxes, 30, "the message")
        time.sleep(2)  # many ticks retry the reading meanwhile
        self.assertEqual(window.message_boxes(), boxes, "one message, however often")
        window.dismiss(boxes[0])
        window.click("Excel")
        expected = {address(column, 0): text for column, text in enumerate(texts)}
        ok, cells = wait_for_cells(session, expected, "A2", timeout=60)
        self.assertTrue(ok, "the reading kept for the new Excel; its sheet holds %s" % cells)
        self.assertEqual(window.message_boxes(), [])

    def test_5_tab_as_the_line_end_continues_along_the_row(self):
        """With Tab, two four-value readings fill one row, the second after the first."""
        session, window = self.session, self.session.window
        window.choose("Tab")
        try:
            change_instrument(session, "X-Rite All")
            row = int(session.office.cursor()[1:])
            first, second = (session.instrument.measure() for _ in range(2))
            expected = {address(column, row - 1): text
                        for column, text in enumerate(first + second)}
            ok, cells = wait_for_cells(session, expected, address(8, row - 1), timeout=60)
            self.assertTrue(ok, "two readings along row %d; the sheet holds %s" % (row, cells))
        finally:
            window.choose("Enter")


    def test_6_a_reading_stays_with_its_workbook_while_another_is_in_front(self):
        """Two workbooks: the operator brings the other one to the front between the second
        and the third value of a four-value reading (Excel's cursor moves late here, as on
        a loaded machine, so that the switch falls there). The reading waits, with no
        message, and nothing reaches the other workbook; back in front, its own workbook
        takes the reading whole."""
        session, sheet, window = self.session, self.session.office, self.session.window
        change_instrument(session, "X-Rite All")
        sheet.command("new")
        sheet.command("activate Book1")
        cursor = sheet.cursor("Book1")
        landed = len(puts(sheet))
        sheet.play("late", True)
        try:
            texts = session.instrument.measure()
            wait_for(lambda: len(puts(sheet)) - landed >= 2, 30, "the reading's second value")
            looks = len(calls(sheet, "invoke Application.Workbooks"))
            sheet.command("activate Book2")
            wait_for(lambda: len(calls(sheet, "invoke Application.Workbooks")) > looks + 5, 30,
                     "the program to find its workbook behind, again and again")
            self.assertEqual(len(puts(sheet)) - landed, 2, "nothing while Book2 is in front")
            self.assertEqual(puts(sheet, "Book2"), [])
            self.assertEqual(sheet.cursor("Book2"), "A1", "no key for Book2")
            self.assertEqual(window.message_boxes(), [])
            sheet.command("activate Book1")
            expected, after = cells_of_readings(cursor, [texts])
            ok, cells = wait_for_workbook_cells(sheet, "Book1", expected, after)
        finally:
            sheet.play("late", False)
        self.assertTrue(ok, "the reading whole in Book1; it holds %s" % cells)
        self.assertEqual(len(puts(sheet)) - landed, 4, "each value once")
        self.assertEqual(puts(sheet, "Book2"), [])

    def test_7_its_workbook_closed_mid_reading_stops_it_and_the_next_lands_in_the_other(self):
        """The reading's workbook is closed after two of its four values: one message, the
        journal says which values landed, and the next reading lands whole in the workbook
        that is then in front."""
        session, sheet, window = self.session, self.session.office, self.session.window
        change_instrument(session, "X-Rite All")
        if not sheet.workbooks().get("Book2", (False,))[0]:
            sheet.command("new")
        sheet.command("activate Book1")
        journalled = len(session.journal())
        landed = len(puts(sheet))
        sheet.play("late", True)
        try:
            texts = session.instrument.measure()
            wait_for(lambda: len(puts(sheet)) - landed >= 2, 30, "the reading's second value")
            sheet.command("close Book1")
            boxes = wait_for(window.message_boxes, 30, "the message")
            outcomes = wait_for(lambda: [row[4] for row in session.journal()[journalled:]
                                         if row[4] != "received"], 30,
                                "the journal's row of the stopped reading")
            self.assertEqual(window.message_boxes(), boxes, "one message")
            for box in boxes:
                window.dismiss(box)
        finally:
            sheet.play("late", False)
        self.assertEqual(outcomes, ["The reading's workbook was closed after 2 of 4 values "
                                    "(%s, %s) had landed: the rest of the reading was not "
                                    "delivered" % tuple(texts[:2])])
        self.assertEqual(len(boxes), 1)
        self.assertEqual(len(puts(sheet)) - landed, 2)
        self.assertEqual(sheet.active(), "Book2")
        cursor = sheet.cursor("Book2")
        expected, after = cells_of_readings(cursor, [session.instrument.measure()])
        ok, cells = wait_for_workbook_cells(sheet, "Book2", expected, after)
        self.assertTrue(ok, "the next reading whole in Book2; it holds %s" % cells)
        self.assertEqual(window.message_boxes(), [])

    def test_8_a_cursor_that_moves_late_has_no_value_written_over(self):
        """Excel's cursor moves 1.5 s after each key: two four-value readings land whole,
        one row after the other, each value once in a cell of its own, with no message."""
        session, sheet, window = self.session, self.session.office, self.session.window
        change_instrument(session, "X-Rite All")
        workbook = sheet.active()
        cursor = sheet.cursor(workbook)
        landed = len(puts(sheet))
        sheet.play("late", True)
        try:
            readings = [session.instrument.measure() for _ in range(2)]
            expected, after = cells_of_readings(cursor, readings)
            ok, cells = wait_for_workbook_cells(sheet, workbook, expected, after, timeout=120)
        finally:
            sheet.play("late", False)
        self.assertTrue(ok, "two readings from %s on; they hold %s" % (cursor, cells))
        written = [" ".join(event.split(" ")[1:3]) for event in puts(sheet)[landed:]]
        self.assertEqual(len(written), 8)
        self.assertEqual(len(set(written)), 8, "a cell of its own for each value: %s" % written)
        self.assertTrue(calls(sheet, "late key "), "the cursor moved late")
        self.assertEqual(window.message_boxes(), [])

    def test_9_the_journal_opened_in_excel_takes_no_reading(self):
        """The day's journal opened in Excel, in front: the reading waits, with no message,
        and lands in the next workbook brought to the front; the journal's workbook takes
        nothing."""
        session, sheet, window = self.session, self.session.office, self.session.window
        change_instrument(session, "Macbeth RD-918")
        folder = session.wine.local_app_data("Kelvara", "journal")
        day = sorted(os.listdir(folder))[-1]
        drive_c = os.path.join(session.wine.folder, "drive_c")
        sheet.command("open C:\\" + os.path.relpath(os.path.join(folder, day), drive_c)
                      .replace("/", "\\"))
        self.assertEqual(sheet.active(), day)
        looks = len(calls(sheet, "invoke Workbook.FullName"))
        texts = session.instrument.measure()
        wait_for(lambda: len(calls(sheet, "invoke Workbook.FullName")) > looks + 5, 30,
                 "the program to look at the journal in front, again and again")
        self.assertEqual(puts(sheet, day), [])
        self.assertEqual(window.message_boxes(), [])
        sheet.command("new")
        workbook = sheet.active()
        expected, after = cells_of_readings("A1", [texts])
        ok, cells = wait_for_workbook_cells(sheet, workbook, expected, after)
        self.assertTrue(ok, "the reading in %s; it holds %s" % (workbook, cells))
        self.assertEqual(puts(sheet, day), [])
        self.assertEqual(window.message_boxes(), [])


def close_excel(sheet):
    """The operator closes Excel: its program ends, every window with it."""
    sheet.play("quit", True)
    try:
        wait_for(lambda: not xdotool("search", "--onlyvisible", "--name", "Test Spreadsheet$"),
                 30, "Excel closed")
    finally:
        sheet.play("quit", False)


def puts(sheet, workbook=None):
    """The values written, as events ("put Book1 A1 NUMBER 1.45"), of one workbook or all."""
    start = "put %s " % workbook if workbook else "put "
    return [event for _, event in sheet.events() if event.startswith(start)]


def calls(sheet, start):
    """The calls the spreadsheet received, and other events, that begin with `start`."""
    return [event for _, event in sheet.events()
            if event.startswith(start) or event.startswith("call " + start)]


def cells_of_readings(cursor, readings):
    """The cells that readings fill one after the other from the cursor ("C5"), with Enter
    as the line end, {"C5": text, ...}, and where the cursor is after them ("C7" after two)."""
    column = ord(cursor[0]) - ord("A")
    row = int(cursor[1:]) - 1
    expected = {}
    for index, texts in enumerate(readings):
        expected.update({address(column + offset, row + index): text
                         for offset, text in enumerate(texts)})
    return expected, address(column, row + len(readings))


def wait_for_workbook_cells(sheet, workbook, expected, cursor, timeout=60):
    """As wait_for_cells, in one workbook of the test spreadsheet."""
    columns = sorted({name.rstrip("0123456789") for name in expected})
    rows = sorted({int(name.lstrip("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) for name in expected})
    cell_range = "%s%d:%s%d" % (columns[0], rows[0], columns[-1], rows[-1])
    deadline = time.monotonic() + timeout
    while True:
        cells = sheet.cells(cell_range, workbook)
        cells["cursor"] = sheet.cursor(workbook)
        if cells["cursor"] == cursor and all(same_cell(text, cells.get(name))
                                             for name, text in expected.items()):
            return True, cells
        if time.monotonic() > deadline:
            return False, cells
        time.sleep(0.3)


class CommandLineTest(unittest.TestCase):
    """kelvara.exe started from its icon has no console: the help, the version and a
    command-line error are shown in a box as well, whose text is read back here."""

    def test_the_command_line_answers_in_a_box(self):
        processes = Processes()
        self.addCleanup(processes.end_all)
        VirtualDesktop(processes).start()
        wine = WinePrefix(ARGUMENTS["prefix"]).create()
        environment = wine.environment_finding([os.path.dirname(ARGUMENTS["program"])])
        reader = os.path.join(os.path.dirname(ARGUMENTS["server"]), "kelvara_test_box_text.exe")
        # (arguments, exit status, texts of the box)
        cases = [
            (["--help"], 0, ["Displays this help.", "\\Kelvara\\log\\kelvara.log"]),
            (["--version"], 0, ["kelvara "]),
            (["--bogus"], 1, ["kelvara: Unknown option 'bogus'. (kelvara --help lists"]),
        ]
        for args, status, texts in cases:
            with self.subTest(args=args), tempfile.TemporaryDirectory() as folder:
                text_file = os.path.join(folder, "box.txt")
                program = processes.start(["wine", ARGUMENTS["program"], *args], env=environment)
                read = subprocess.run(["wine", reader, "Kelvara.exe", wine.windows_path(text_file)],
                                      env=environment, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                      timeout=120)
                self.assertEqual(read.returncode, 0, "no box came")
                with open(text_file, encoding="utf-8") as file:
                    text = file.read()
                for expected in texts:
                    self.assertIn(expected, text)
                self.assertEqual(program.wait(60), status)


class PlantPublishingTest(unittest.TestCase):
    """kelvara.exe started with --broker and --station, with the MQTT client it ships."""

    def setUp(self):
        self.processes = Processes()
        self.folder = tempfile.mkdtemp(prefix="kelvara-windows-plant-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.addCleanup(self.processes.end_all)
        self.broker = Broker(self.processes, self.folder).start()
        self.subscriber = Subscriber(self.broker)
        self.addCleanup(self.subscriber.close)

    def test_a_reading_reaches_the_plants_broker(self):
        session = opened(WindowsSession(ARGUMENTS["program"], ARGUMENTS["simulator"],
                                        ARGUMENTS["server"], ARGUMENTS["prefix"],
                                        arguments=["--broker", self.broker.url,
                                                   "--station", "press-w"]))
        try:
            change_instrument(session, "Macbeth RD-918")
            texts = session.instrument.measure()
            readings = wait_for(lambda: self.subscriber.on("kelvara/press-w/readings"), 60,
                                "the reading at the broker")
            self.assertEqual(self.subscriber.on("kelvara/press-w/status")[-1], "online")
        finally:
            status = session.close()
        self.assertEqual(status, 0, "kelvara.exe quits cleanly")
        reading = readings[0]
        self.assertEqual(reading["station"], "press-w")
        self.assertEqual(reading["model"], "Macbeth RD-918")
        self.assertEqual(reading["values"], [float(text.replace(",", ".")) for text in texts])
        wait_for(lambda: self.subscriber.on("kelvara/press-w/status")[-1] == "offline", 20,
                 "offline after Quit")

    def test_tls_trusts_the_named_authority_or_the_systems_store_and_shows_a_certificate(self):
        """mqtts:// with the authority that --broker-ca names, and without one: the trusted
        roots of Windows' certificate store, once with the broker's authority among them
        and once with another authority only, when the program refuses the broker. Then a
        broker that requires a client certificate: a station with --broker-cert and
        --broker-key publishes, one without is refused and says why."""
        authority = make_authority(self.folder, "ca")
        other = make_authority(self.folder, "other")
        certificate, key = make_server_certificate(self.folder)
        tls_folder = os.path.join(self.folder, "tls")
        os.mkdir(tls_folder)
        broker = Broker(self.processes, tls_folder, tls=(authority, certificate, key)).start()
        subscriber = Subscriber(broker, "tls-subscriber")
        self.addCleanup(subscriber.close)
        wine = WinePrefix(ARGUMENTS["prefix"])
        # The named authority in a folder whose name is not ASCII, as a user's name may be.
        named_folder = os.path.join(self.folder, "Prüfstelle")
        os.mkdir(named_folder)
        named_authority = shutil.copy(authority, named_folder)
        # (station, the authority --broker-ca names, the one put among the trusted roots,
        # whether the broker is trusted)
        cases = [
            ("named", named_authority, None, True),
            ("store", None, authority, True),
            ("untrusted", None, other, False),
        ]
        for station, named, trusted, connects in cases:
            with self.subTest(station=station):
                stored = trust_in_store(wine, trusted) if trusted else None
                arguments = ["--broker", "mqtts://localhost:%d" % broker.tls_port,
                             "--station", station]
                if named:
                    arguments += ["--broker-ca", wine.windows_path(named)]
                refusals = broker.log().count("alert unknown ca")
                session = opened(WindowsSession(
                    ARGUMENTS["program"], ARGUMENTS["simulator"], ARGUMENTS["server"],
                    ARGUMENTS["prefix"], arguments=arguments))
                try:
                    change_instrument(session, "Macbeth RD-918")
                    journalled = len(session.journal())
                    session.instrument.measure()
                    if connects:
                        wait_for(lambda: subscriber.on("kelvara/%s/readings" % station), 60,
                                 "the reading at the broker")
                    else:
                        # The program tells the broker that no authority it trusts signed
                        # the broker's certificate.
                        wait_for(lambda: broker.log().count("alert unknown ca") > refusals,
                                 30, "the program to refuse the broker's certificate")
                        # Nothing reaches the broker; the reading still reaches the journal.
                        wait_for(lambda: len(session.journal()) > journalled, 20,
                                 "the reading in the journal")
                        self.assertEqual(subscriber.on("kelvara/%s/status" % station), [])
                finally:
                    session.close()
                    if stored:
                        wine.run("reg", "delete", stored, "/f")

        # A broker that admits only a station with a certificate its authority signed: the
        # station's certificate and key in the folder whose name is not ASCII, too.
        requiring_folder = os.path.join(self.folder, "requiring")
        os.mkdir(requiring_folder)
        requiring = Broker(self.processes, requiring_folder, tls=(authority, certificate, key),
                           require_certificate=True).start()
        requiring_subscriber = Subscriber(requiring, "requiring-subscriber")
        self.addCleanup(requiring_subscriber.close)
        station_certificate, station_key = (
            shutil.copy(path, named_folder)
            for path in make_client_certificate(self.folder, "station"))
        log_file = wine.local_app_data("Kelvara", "log", "kelvara.log")
        for station, certified in (("certified", True), ("uncertified", False)):
            with self.subTest(station=station):
                arguments = ["--broker", "mqtts://localhost:%d" % requiring.tls_port,
                             "--station", station, "--broker-ca",
                             wine.windows_path(named_authority)]
                if certified:
                    arguments += ["--broker-cert", wine.windows_path(station_certificate),
                                  "--broker-key", wine.windows_path(station_key)]
                logged = log_size(log_file)
                session = opened(WindowsSession(
                    ARGUMENTS["program"], ARGUMENTS["simulator"], ARGUMENTS["server"],
                    ARGUMENTS["prefix"], arguments=arguments))
                try:
                    change_instrument(session, "Macbeth RD-918")
                    session.instrument.measure()
                    if certified:
                        wait_for(lambda: requiring_subscriber.on("kelvara/certified/readings"),
                                 60, "the reading at the broker")
                    else:
                        # The operator reads why in the log file, as in the picture's tooltip,
                        # once. (A first try that got no answer at all, as a loaded machine
                        # under Wine sometimes has, is told before it.)
                        told = wait_for(lambda: log_lines_since(
                            log_file, logged, "Plant publishing cannot connect: TLS"), 60,
                            "the cause in the log file")
                        self.assertEqual(
                            [line.split(" ", 1)[1] for line in told],
                            ["kelvara.plant warning: Plant publishing cannot connect: TLS: the "
                             "broker requires a client certificate (--broker-cert and "
                             "--broker-key). Readings are kept and published once it "
                             "connects."])
                        self.assertEqual(requiring_subscriber.on("kelvara/uncertified/status"),
                                         [])
                finally:
                    session.close()


class StationWithoutWindowTest(unittest.TestCase):
    """kelvara.exe --no-window, as a service wrapper runs it: readings from the instrument on
    COM1 reach the journal and the broker; asked to end as Windows asks a program without a
    console ("taskkill" without /F closes its windows), it reads what the instrument has
    sent, loses none, and ends with status 0."""

    def setUp(self):
        self.processes = Processes()
        self.folder = tempfile.mkdtemp(prefix="kelvara-windows-station-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.addCleanup(self.processes.end_all)
        VirtualDesktop(self.processes).start()
        self.broker = Broker(self.processes, self.folder).start()
        self.subscriber = Subscriber(self.broker)
        self.addCleanup(self.subscriber.close)
        self.wine = WinePrefix(ARGUMENTS["prefix"]).create()
        self.addCleanup(self.wine.stop_server)
        self.instrument = Simulator(self.processes, ARGUMENTS["simulator"], "Macbeth RD-918", 21)
        self.addCleanup(self.instrument.close)
        self.wine.map_ports({"COM1": self.instrument.port})

    def test_taskkill_ends_the_station_once_the_line_is_quiet_losing_no_reading(self):
        journal_folder = self.wine.local_app_data("Kelvara", "journal")
        log_file = self.wine.local_app_data("Kelvara", "log", "kelvara.log")
        log_from = log_size(log_file)

        def received():
            return [reading_id(row) for row in read_journal(journal_folder)
                    if row[4] == "received"]

        before = set(received())
        station = self.processes.start(
            ["wine", ARGUMENTS["program"], "--no-window", "--model", "Macbeth RD-918", "--com1",
             "COM1", "--broker", self.broker.url, "--station", "press-nw"],
            env=self.wine.environment)
        wait_for(lambda: log_lines_since(log_file, log_from, "reading Macbeth RD-918 on COM1"),
                 60, "the station to open COM1")
        for _ in range(3):
            self.instrument.measure()
        topic = "kelvara/press-nw/readings"
        wait_for(lambda: len(self.subscriber.on(topic)) >= 3, 30, "three readings at the broker")
        for _ in range(20):
            self.instrument.measure()
        self.wine.run("taskkill", "/im", "kelvara.exe")
        self.assertEqual(station.wait(60), 0)
        taken = [reading for reading in received() if reading not in before]
        self.assertEqual(len(taken), 23)
        self.assertEqual(len(set(taken)), 23)
        self.assertTrue(log_lines_since(log_file, log_from, "kelvara.station info: stopped"))


def log_size(path):
    """The size of the log file so far; 0 before there is one."""
    try:
        return os.path.getsize(path)
    except FileNotFoundError:
        return 0


def log_lines_since(path, size, text):
    """The lines holding `text` that the log file gained past `size`; the whole file's when
    it was rotated meanwhile and is smaller now."""
    with open(path, "rb") as file:
        content = file.read()
    added = content[size:] if len(content) >= size else content
    return [line for line in added.decode("utf-8", "replace").splitlines() if text in line]


def trust_in_store(wine, authority):
    """Puts a certificate among the Windows user's trusted roots, as the registry keeps
    them (a serialised certificate: property 32, the encoded certificate); returns its
    key."""
    wine.create()
    der = subprocess.run(["openssl", "x509", "-in", authority, "-outform", "DER"],
                         check=True, capture_output=True).stdout
    key = ("HKCU\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\" +
           hashlib.sha1(der).hexdigest().upper())
    blob = struct.pack("<III", 32, 1, len(der)) + der
    wine.run("reg", "add", key, "/v", "Blob", "/t", "REG_BINARY", "/d", blob.hex(), "/f")
    return key


class InstallerTest(unittest.TestCase):
    """On a virtual display of its own, where Wine's desktop and the program show."""

    def setUp(self):
        self.processes = Processes()
        VirtualDesktop(self.processes).start()
        self.wine = WinePrefix(ARGUMENTS["prefix"]).create()
        self.wine.stop_server()  # a server from before knows another display

    def tearDown(self):
        self.processes.end_all()
        self.wine.stop_server()

    def test_a_silent_install_runs_and_a_silent_uninstall_leaves_nothing(self):
        wine = self.wine
        folder = os.path.join(wine.folder, "drive_c", "Program Files", "Kelvara")
        shortcut = os.path.join(wine.folder, "drive_c", "ProgramData", "Microsoft", "Windows",
                                "Start Menu", "Programs", "Kelvara.lnk")
        key = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvara"
        wine.run(wine.windows_path(ARGUMENTS["setup"]), "/S")
        for part in ("kelvara.exe", "Qt6Widgets.dll", "platforms/qwindows.dll",
                     "LICENSE.txt", "uninstall.exe"):
            self.assertTrue(os.path.exists(os.path.join(folder, part)), part + " installed")
        self.assertTrue(os.path.exists(shortcut), "the Start-menu entry")
        self.assertEqual(wine.run("reg", "query", key, check=False).returncode, 0)
        self.check_the_entry_of_the_list_of_programs(wine, key, folder)

        installed = KelvaraWindow(self.processes,
                                  ["wine", r"C:\Program Files\Kelvara\kelvara.exe"],
                                  wine.environment).start()
        self.assertEqual(installed.quit(), 0, "the installed program quits cleanly")
        # Its settings, kept in the user's part of the registry.
        settings = r"HKCU\Software\Kelvara\Kelvara\lists"
        self.assertEqual(wine.run("reg", "query", settings, check=False).returncode, 0)

        wine.run(r"C:\Program Files\Kelvara\uninstall.exe", "/S")
        # The uninstaller runs on from a copy of itself in the temporary folder.
        wait_for(lambda: not os.path.exists(folder), 60, "the program's folder to go")
        self.assertFalse(os.path.exists(shortcut), "the Start-menu entry is gone")
        self.assertNotEqual(wine.run("reg", "query", key, check=False).returncode, 0)


    def check_the_entry_of_the_list_of_programs(self, wine, key, folder):
        """The uninstall entry names the publisher, the version, the program's icon and the
        space it takes; the program carries that icon and its version."""
        with tempfile.TemporaryDirectory() as scratch:
            exported = os.path.join(scratch, "entry.reg")
            wine.run("reg", "export", key, wine.windows_path(exported), "/y")
            with open(exported, encoding="utf-16") as file:
                entry = file.read()
        version = re.search(r'"DisplayVersion"="([^"]+)"', entry)
        self.assertIsNotNone(version, entry)
        self.assertIn('"Publisher"="The Kelvara developers"', entry)
        self.assertIn('"DisplayIcon"="\\"C:\\\\Program Files\\\\Kelvara\\\\kelvara.exe\\",0"',
                      entry)
        size = re.search(r'"EstimatedSize"=dword:([0-9a-f]{8})', entry)
        self.assertIsNotNone(size, entry)
        self.assertGreater(int(size.group(1), 16), 10 * 1024, "more than 10 MiB installed")
        with open(os.path.join(folder, "kelvara.exe"), "rb") as file:
            program = file.read()
        # A string of the version resource: its name, then its value at the next 32 bits.
        for name, value in (("ProductName", "Kelvara"), ("ProductVersion", version.group(1))):
            pattern = (re.escape((name + "\0").encode("utf-16-le")) + b"(?:\\x00\\x00)?" +
                       re.escape(value.encode("utf-16-le")))
            self.assertIsNotNone(re.search(pattern, program), name)
        icon = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                            "windows", "kelvara.ico")
        with open(icon, "rb") as file:
            largest = icon_pictures(file.read())[-1]
        self.assertIn(largest, program, "the icon's largest picture")


def icon_pictures(ico):
    """The pictures of an ICO file, in the order of its directory."""
    count = struct.unpack_from("<H", ico, 4)[0]
    pictures = []
    for at in range(6, 6 + 16 * count, 16):
        size, offset = struct.unpack_from("<II", ico, at + 8)
        pictures.append(ico[offset:offset + size])
    return pictures


class WindowsLayerTest(unittest.TestCase):
    """Parts of the window that need no window, on Windows: the serial ports that the
    system lists (Wine lists the COM ports of its prefix), and the broker's password in
    the Credential Manager (Wine's)."""

    def test_the_port_list_and_the_keyring_hold_on_windows(self):
        wine = WinePrefix(ARGUMENTS["prefix"]).create()
        # The program's DLLs, and Qt's test library beside Qt's own.
        folders = [os.path.dirname(ARGUMENTS["program"]), os.path.join(ARGUMENTS["qt"], "bin")]
        environment = wine.environment_finding(folders)
        for test in ("SerialPortListTest", "KeyringTest"):
            with self.subTest(test=test), tempfile.TemporaryDirectory() as folder:
                # The report goes to a file: Wine passes no console output through a pipe.
                report = os.path.join(folder, "report.txt")
                done = subprocess.run(
                    ["wine", os.path.join(ARGUMENTS["tests"], test + ".exe"), "-o",
                     wine.windows_path(report) + ",txt"], env=environment,
                    stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
                with open(report) as file:
                    text = file.read()
                self.assertEqual(done.returncode, 0, text)
                totals = re.search(r"^Totals: \d+ passed, (\d+) failed, (\d+) skipped", text,
                                   re.MULTILINE)
                self.assertIsNotNone(totals, text)
                self.assertEqual(totals.group(1), "0", text)
                # A function that skipped itself is counted as skipped, not as passed.
                if totals.group(2) != "0":
                    self.skipTest("%s: %s" % (test, " ".join(
                        line for line in text.splitlines() if line.startswith("SKIP"))))


if __name__ == "__main__":
    (ARGUMENTS["program"], ARGUMENTS["simulator"], ARGUMENTS["server"], ARGUMENTS["setup"],
     ARGUMENTS["prefix"], ARGUMENTS["tests"], ARGUMENTS["qt"]) = sys.argv[1:8]
    outcome = unittest.main(argv=[sys.argv[0]] + sys.argv[8:], verbosity=2, exit=False).result
    failed = len(outcome.failures) + len(outcome.errors)
    # One line for the closing count of scripts/test.
    print("windows: %d tests, %d failed, %d skipped" % (outcome.testsRun, failed,
                                                       len(outcome.skipped)))
    sys.exit(1 if failed or not outcome.testsRun else 0)
