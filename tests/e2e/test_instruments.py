#!/usr/bin/python3 -B
"""An instrument that only the operator's instruments file defines, through the real
program into a real Calc: a spectrophotometer whose line "L* 52.31 a* -3.10 b* 12.77"
comes at 9600 baud, three numbers of it into three cells, in whatever locale the test runs
(ctest runs it in a comma-decimal one too). Its readings land as numbers, the journal keeps
them with their channels, a line without its third number is journalled and not typed, and
the model picked comes back by its name after Quit and a new start. A file that cannot be
used is told in a box and on the error output, and the program goes on with the built-in
models."""
import configparser
import locale
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from e2e_session import PROGRAMS, SessionTest
from kelvara_session.desktop import DesktopTestCase
from kelvara_session.journal import channels, values
from kelvara_session.processes import wait_for
from kelvara_session.session import (Session, change_instrument, measure_rows, opened,
                                     wait_for_cells)
from kelvara_session.simulator import model_names
from kelvara_session.window import KelvaraWindow

SPECTRO = r"""{
  "version": 1,
  "instruments": [
    {
      "name": "Spectro LAB",
      "line": {"baud": 9600, "data bits": 8, "stop bits": 1, "parity": "none"},
      "completion": "line end",
      "fields": [
        {"number": 1, "channel": "L", "then": ["right"]},
        {"number": 2, "channel": "a", "then": ["right"]},
        {"number": 3, "channel": "b", "then": ["line end", "left", "left"]}
      ],
      "sample": "L* {L:52.31} a* {a:-3.10} b* {b:12.77}\r\n"
    }
  ]
}
"""

MODEL = "Spectro LAB"

locale.setlocale(locale.LC_NUMERIC, "")
DECIMAL_MARK = locale.localeconv()["decimal_point"]


class FileInstrumentTest(SessionTest):
    @classmethod
    def setUpClass(cls):
        cls.session = opened(Session(PROGRAMS["kelvara"], PROGRAMS["simulator"], SPECTRO))

    def journal_rows(self, outcome):
        return [row for row in self.session.journal() if row[2] == MODEL and row[4] == outcome]

    def settings(self):
        parser = configparser.RawConfigParser(strict=False, interpolation=None)
        parser.read(os.path.join(self.session.config_folder, "Kelvara", "Kelvara.conf"))
        return parser

    def test_its_readings_land_as_numbers_and_it_is_remembered_by_name(self):
        session = self.session
        change_instrument(session, MODEL)
        results, cells = measure_rows(session, 3, 1)
        for row, texts, ok in results:
            self.assertTrue(ok, "row %d should hold %s; the sheet holds %s" % (row, texts, cells))
        # Numbers, not texts, whatever the office's decimal mark.
        for name in ("A3", "B3", "C3"):
            self.assertIsInstance(cells[name], float, cells)
        self.assertLess(cells["B3"], 0)
        sent = [texts for _, texts, _ in results]
        received = wait_for(lambda: self.journal_rows("received") if len(
            self.journal_rows("delivered")) == 3 else None, 10, "three readings delivered")
        self.assertEqual([values(row) for row in received], sent)
        self.assertEqual({tuple(channels(row)) for row in received}, {("L", "a", "b")})

        # A line without its third number: a box says so, none of its values goes into a
        # cell, the journal keeps it with the reason, and the next line is a reading.
        session.window.click("Stop")
        master = session.connect_line()
        session.window.start_port()
        session.spreadsheet_to_front()
        os.write(master, b"L* 52.31 a* -3.10 ERR\r\n")
        box = wait_for(session.window.message_boxes, 15, "the unreadable line's message")[0]
        session.window.dismiss(box)
        refused = wait_for(lambda: [row for row in session.journal()
                                    if values(row) == ["L* 52.31 a* -3.10 ERR"]], 10,
                           "the line without its third number in the journal")
        self.assertEqual(refused[0][2:5], [MODEL, "Direct", "not delivered: the line holds no "
                                                            "number 3"])
        session.spreadsheet_to_front()
        os.write(master, b"L* 7.5 a* +0.25 b* -1\r\n")
        self.assertLanded(wait_for_cells(session, {"A4": "7.5", "B4": "0.25", "C4": "-1",
                                                   "A5": None}, "A5"),
                          "the line after the unreadable one should fill row 4")
        # A number, which the office writes with the decimal mark of the locale the test
        # runs in (a comma in de_DE.UTF-8).
        self.assertEqual(session.office.text("B4"), "0%s25" % DECIMAL_MARK)

        # Quit and a new start: the model comes back by its name, and measures on.
        session.window.click("Stop")
        self.assertEqual(session.start_again(), 0)
        self.assertEqual(self.settings().get("lists", "ComboBoxModel"), MODEL)
        session.window.click("Excel")  # reaches the office that runs already
        session.connect_instrument(MODEL)
        session.window.start_port()
        session.spreadsheet_to_front()
        results, cells = measure_rows(session, 1, 5)
        self.assertTrue(results[0][2], "row 5 should hold %s; the sheet holds %s"
                        % (results[0][1], cells))


class BadFileTest(DesktopTestCase):
    """The program alone, with a file that cannot be used."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kelvara-instruments-")
        self.file = os.path.join(self.folder, "config", "Kelvara", "instruments.json")
        os.makedirs(os.path.dirname(self.file))
        with open(self.file, "w", encoding="utf-8") as file:
            file.write(SPECTRO.replace('"number": 2', '"number": 0'))
        self.environment = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                                XDG_DATA_HOME=os.path.join(self.folder, "data"))
        self.window = None

    def tearDown(self):
        if self.window and self.window.alive():
            self.window.process.kill()
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_a_box_and_the_error_output_name_the_file_the_line_and_the_field(self):
        fault = (self.file + ' line 10: "fields"[1].number: must be a whole number from 1 '
                 'to 100')
        errors_path = os.path.join(self.folder, "errors.txt")
        with open(errors_path, "w") as errors:
            self.window = KelvaraWindow(self.processes, PROGRAMS["kelvara"], self.environment,
                                        model_names(PROGRAMS["simulator"]), errors).launch()
            box = wait_for(self.window.message_boxes, 20, "the instruments file's message")[0]
            self.window.dismiss(box)
            self.window.shown()
            self.assertEqual(self.window.quit(), 0)
        with open(errors_path) as errors:
            self.assertIn("kelvara.instruments: " + fault, errors.read())
        with open(os.path.join(self.folder, "data", "Kelvara", "log", "kelvara.log")) as log:
            self.assertIn(fault, log.read())
        # Once it is mended, the next start says nothing and lists its instrument, which is
        # picked and saved by its name.
        with open(self.file, "w", encoding="utf-8") as file:
            file.write(SPECTRO)
        with open(errors_path, "w") as errors:
            self.window = KelvaraWindow(self.processes, PROGRAMS["kelvara"], self.environment,
                                        model_names(PROGRAMS["simulator"], self.file),
                                        errors).start()
            self.window.pick("Model", MODEL)
            self.assertEqual(self.window.quit(), 0)
        with open(errors_path) as errors:
            self.assertNotIn("kelvara.instruments", errors.read())
        parser = configparser.RawConfigParser(strict=False, interpolation=None)
        parser.read(os.path.join(self.folder, "config", "Kelvara", "Kelvara.conf"))
        self.assertEqual(parser.get("lists", "ComboBoxModel"), MODEL)
    def test_a_station_without_a_window_tells_it_on_the_error_output(self):
        fault = (self.file + ' line 10: "fields"[1].number: must be a whole number from 1 '
                 'to 100')
        environment = dict(self.environment)
        environment.pop("DISPLAY", None)
        master, slave = os.openpty()
        try:
            # The file's instrument is no model while the file cannot be used.
            refused = subprocess.run([PROGRAMS["kelvara"], "--no-window", "--model", MODEL,
                                      "--com1", os.ttyname(slave)], env=environment,
                                     capture_output=True, text=True, timeout=30)
        finally:
            os.close(master)
            os.close(slave)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("kelvara: --model takes a name of the model list, not 'Spectro LAB'\n" +
                      fault + "\n", refused.stderr)


def main():
    """Usage: test_instruments.py KELVARA KELVARA_SIM [unittest arguments]"""
    PROGRAMS["kelvara"], PROGRAMS["simulator"] = sys.argv[1:3]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)


if __name__ == "__main__":
    main()
