#!/usr/bin/python3 -B
"""Readings on a native Wayland desktop (weston, no X): Kelvara and Calc both on Wayland,
Kelvara driven through its accessibility interface, the operator's typing and dialogs
played through the office's own toolkit. Nothing can tell Kelvara which window is in
front there, so the office's cursor alone says whether a key was taken. Plain readings,
a dialog open, a cell being edited: every value in its cell, none lost, none doubled.

Usage: test_wayland.py KELVARA KELVARA_SIM [unittest arguments], under dbus-run-session."""
import sys
import time
import unittest

from kelvara_session.processes import wait_for
from kelvara_session.session import address, opened, wait_for_cells
from kelvara_session.wayland import WaylandSession

PROGRAMS = {}


class WaylandTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = opened(WaylandSession(PROGRAMS["kelvara"], PROGRAMS["simulator"]))
        cls.session.window.start_port()  # Macbeth RD-918 on COM1: one value, then Enter

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def setUp(self):
        self.session.office.reset()

    def measure(self, count):
        return [self.session.instrument.measure()[0] for _ in range(count)]

    def assertColumn(self, values, first_row, what):
        expected = {address(0, first_row + row): value for row, value in enumerate(values)}
        cursor = address(0, first_row + len(values))
        ok, cells = wait_for_cells(self.session, expected, cursor, timeout=60)
        self.assertTrue(ok, "%s: %s from row %d, cursor on %s; the sheet holds %s"
                        % (what, values, first_row + 1, cursor, cells))

    def test_plain(self):
        self.assertColumn(self.measure(3), 0, "plain")

    def test_a_dialog_open_in_the_office(self):
        self.session.office.type_keys("ctrl+1")  # Format Cells
        try:
            values = self.measure(2)
            time.sleep(3)  # the keys are tried, and dropped by the document, meanwhile
        finally:
            self.session.cancel_office_dialog("Format Cells")
        self.assertColumn(values, 0, "after the dialog")

    def test_a_cell_being_edited(self):
        self.session.office.type_keys("x", "y")
        values = self.measure(1)
        # The reason reaches a screen reader through the accessibility bus.
        waiting = "Waiting: a cell is being edited in the spreadsheet"
        wait_for(lambda: self.session.window.status() == waiting, 20, "the status: " + waiting)
        self.assertEqual(self.session.office.cells("A2:A2"), {"A2": None},
                         "the reading should wait while the cell is edited")
        self.session.office.type_keys("Return")  # "xy" into A1, the cursor to A2
        self.assertColumn(values, 1, "after the edit")
        self.assertEqual(self.session.office.cells("A1:A1"), {"A1": "xy"})


if __name__ == "__main__":
    PROGRAMS["kelvara"], PROGRAMS["simulator"] = sys.argv[1:3]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
