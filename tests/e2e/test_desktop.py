#!/usr/bin/python3 -B
"""Readings on a desktop as operators have it, through the real window into Calc on the
office interface that SAL_USE_VCLPLUGIN names: the operator busy in the office (a dialog
open, behind Kelvara too, a cell being edited), Kelvara clicked in the middle of readings, a second
spreadsheet in front, another program in front, a burst of fifty readings and Tab as the
line end with a four-value model. Every value must land in its cell, none lost, none
doubled, and no key may reach another program."""
import tempfile
import time

from e2e_session import SessionTest, main
from kelvara_session.processes import wait_for
from kelvara_session.session import address, change_instrument, wait_for_cells
from kelvara_session.window import bring_to_front, xdotool

CALC = "LibreOffice Calc$"


def operator_types(*keys):
    """Keys typed at the office's window in front, as the operator types them; the caller
    waits for what they do."""
    xdotool("key", "--delay", "50", *keys)


def dialog_shown():
    return xdotool("search", "--onlyvisible", "--name", "^Format Cells$")


def row_of(texts, row, first_column=0):
    return {address(first_column + column, row): text for column, text in enumerate(texts)}


class DesktopTest(SessionTest):
    def measure(self, count=1):
        """Readings in one burst; their texts, one list per reading."""
        return [self.session.instrument.measure() for _ in range(count)]

    def assertRows(self, readings, first_row, cursor, first_column=0, what=""):
        expected = {}
        for index, texts in enumerate(readings):
            expected.update(row_of(texts, first_row + index, first_column))
        self.assertLanded(wait_for_cells(self.session, expected, cursor),
                          "%s: %d readings from row %d, cursor on %s"
                          % (what, len(readings), first_row + 1, cursor))

    def assertWaits(self, untouched):
        """Nothing has landed in the cells of `untouched` after a while."""
        time.sleep(1.5)
        cells = self.session.office.cells(untouched)
        self.assertTrue(all(value is None for value in cells.values()),
                        "the reading should wait; the sheet holds %s" % cells)

    def test_plain(self):
        change_instrument(self.session, "X-Rite All")
        self.assertRows(self.measure(2), 0, "A3", what="plain")

    def test_a_dialog_open_in_the_office(self):
        change_instrument(self.session, "X-Rite All")
        operator_types("ctrl+1")  # Format Cells
        try:
            # On a busy machine the dialog takes a while to open.
            wait_for(dialog_shown, 20, "the Format Cells dialog")
            readings = self.measure()
            self.assertWaits("A1:D1")
        finally:
            operator_types("Escape")
            wait_for(lambda: not dialog_shown(), 20, "the Format Cells dialog to close")
        self.assertRows(readings, 0, "A2", what="after the dialog")

    def test_a_dialog_behind_kelvara_then_reset(self):
        """The office asked, not the window in front: with Kelvara clicked over the dialog no
        value is written, and after Reset the next reading writes over nothing."""
        change_instrument(self.session, "Macbeth RD-918")
        operator_types("ctrl+1")  # Format Cells
        try:
            wait_for(dialog_shown, 20, "the Format Cells dialog")
            self.session.window.click_at(150, 126)  # the status bar: Kelvara comes in front
            self.measure()
            self.assertWaits("A1:A2")
            self.session.window.click("Reset")
        finally:
            bring_to_front("^Format Cells$")
            operator_types("Escape")
            wait_for(lambda: not dialog_shown(), 20, "the Format Cells dialog to close")
        self.assertWaits("A1:A2")
        self.assertRows(self.measure(), 0, "A2", what="after Reset")

    def test_a_cell_being_edited(self):
        change_instrument(self.session, "X-Rite All")
        operator_types("x", "y")
        wait_for(self.session.office.editing, 20, "the cell A1 to be edited")
        readings = self.measure()
        self.assertWaits("B1:D2")
        operator_types("Return")  # the operator's text goes into A1, the cursor to A2
        self.assertRows(readings, 1, "A3", what="after the edit")
        self.assertEqual(self.session.office.cells("A1"), {"A1": "xy"})

    def test_the_operator_clicks_kelvara_during_readings(self):
        change_instrument(self.session, "X-Rite All")
        readings = self.measure(10)
        self.session.window.click_at(150, 126)  # the status bar: Kelvara comes in front
        self.assertRows(readings, 0, "A11", what="Kelvara clicked")

    def test_a_second_spreadsheet_in_front(self):
        change_instrument(self.session, "X-Rite All")
        self.session.office.new_spreadsheet()
        try:
            bring_to_front("Untitled 2 - " + CALC)
            readings = self.measure(2)
            self.assertRows(readings, 0, "A3", what="the spreadsheet in front")
        finally:
            self.session.office.close_front()
            bring_to_front("Untitled 1 - " + CALC)

    def test_another_program_in_front(self):
        """xev reports every key its window receives; an Enter there could as well send a
        chat message or submit a form."""
        with tempfile.TemporaryFile() as keys_seen:
            other = self.session.processes.start(
                ["xev", "-name", "kelvara-other-program", "-event", "keyboard"],
                stdout=keys_seen)
            try:
                bring_to_front("kelvara-other-program")
                change_instrument(self.session, "Macbeth RD-918")
                bring_to_front("kelvara-other-program")
                self.assertRows(self.measure(3), 0, "A4", what="one value, xev in front")
                change_instrument(self.session, "X-Rite All")
                bring_to_front("kelvara-other-program")
                self.assertRows(self.measure(3), 3, "A7", what="four values, xev in front")
            finally:
                self.session.processes.end(other)
                keys_seen.seek(0)
                events = keys_seen.read().decode(errors="replace")
            self.assertNotIn("KeyPress", events)
            self.assertNotIn("KeyRelease", events)
        self.session.spreadsheet_to_front()

    def test_fifty_readings_in_one_burst(self):
        change_instrument(self.session, "Macbeth RD-918")
        self.assertRows(self.measure(50), 0, "A51", what="a burst")

    def test_tab_as_the_line_end_with_four_values(self):
        self.session.window.choose("Tab")
        change_instrument(self.session, "X-Rite All")
        first, second = self.measure(2)
        self.assertRows([first], 0, "I1", what="Tab")
        self.assertRows([second], 0, "I1", first_column=4, what="Tab")


if __name__ == "__main__":
    main()
