#!/usr/bin/python3 -B
"""What an operator does around the readings, through the real window: the Tab line
end, Reset in the middle of a line, more than a page of readings, Stop and Start, a
port that is not there, and Excel after a new start while the office runs on."""
import os
import time

from e2e_session import SessionTest, main
from kelvara_session.journal import channels, values
from kelvara_session.processes import wait_for
from kelvara_session.session import address, change_instrument, measure_rows, wait_for_cells


class OperatorTest(SessionTest):
    def measure_one(self, cell, cursor):
        texts = self.session.instrument.measure()
        self.assertLanded(wait_for_cells(self.session, {cell: texts[0]}, cursor),
                          "%s should hold %s, cursor on %s" % (cell, texts[0], cursor))

    def test_tab_ends_a_reading_by_moving_right(self):
        self.session.window.choose("Tab")
        change_instrument(self.session, "X-Rite Single")
        for column in range(3):
            self.measure_one(address(column, 0), address(column + 1, 0))

    def test_excel_after_a_new_start_keeps_the_spreadsheet_in_front(self):
        # The operator's value in A1 of the spreadsheet that the office shows, the cursor
        # on A2; Kelvara is quit and started again, and Excel pressed: the office runs on,
        # and no new document comes in front to take the readings.
        office = self.session.office
        office.type_keys("7", "Return")
        documents = office.documents()
        self.session.window.click("Stop")
        self.assertEqual(self.session.start_again(), 0)
        window = self.session.window
        window.click("Excel")
        change_instrument(self.session, "Macbeth RD-918")
        texts = self.session.instrument.measure()
        self.assertLanded(wait_for_cells(self.session, {"A1": "7", "A2": texts[0]}, "A3"),
                          "the reading should land under the operator's value")
        self.assertEqual(office.documents(), documents)

    def test_reset_discards_the_part_of_a_line_received(self):
        # The instrument is cut off in the middle of a reading; the operator clicks Reset
        # before the next one. Without the reset, the next reading would be read from
        # the wrong columns of the joined line.
        self.session.window.pick("Model", "Macbeth RD-918")
        line = self.session.connect_line()
        self.session.window.start_port()
        fragment = b"D   1."
        received = self.session.bytes_received()
        os.write(line, fragment)
        self.session.wait_until_received(received + len(fragment))  # it is in the log
        self.session.window.click("Reset")
        self.session.spreadsheet_to_front()
        os.write(line, b"D   0.87\r\nD  -1.20\r\n")
        self.assertLanded(
            wait_for_cells(self.session, {"A1": "0.87", "A2": "-1.20", "A3": None}, "A3"),
            "the two readings after Reset should fill A1 and A2")

    def test_a_reading_that_is_no_number_is_reported_once_and_reset_moves_on(self):
        window = self.session.window
        window.pick("Model", "TC-6DS Density")
        line = self.session.connect_line()
        window.start_port()
        self.session.spreadsheet_to_front()
        # A minus sign among the first three digits: the value cannot be read.
        os.write(line, bytes([0xFF, 1, 2, 3, 0, 0]))
        box = wait_for(window.message_boxes, 15, "a message box")[0]
        time.sleep(1)  # many ticks retry the line meanwhile
        self.assertEqual(window.message_boxes(), [box], "one message, however often it fails")
        window.dismiss(box)
        window.click("Reset")
        self.session.spreadsheet_to_front()
        os.write(line, bytes([5, 3, 2, 1, 0, 0]))
        self.assertLanded(wait_for_cells(self.session, {"A1": "1.235", "A2": None}, "A2"),
                          "the reading after Reset should land in A1")

    def test_readings_go_on_past_a_page_of_ten(self):
        # After the tenth reading the log starts a new page; the eleventh and twelfth
        # must land as well.
        change_instrument(self.session, "X-Rite Single")
        results, cells = measure_rows(self.session, 12, 1)
        for row, texts, ok in results:
            self.assertTrue(ok, "row %d should hold %s; the sheet holds %s" % (row, texts, cells))

    def test_stop_and_start_carry_on_where_they_were(self):
        change_instrument(self.session, "X-Rite 3Color")
        first, cells = measure_rows(self.session, 2, 1)
        self.session.window.click("Stop")
        self.session.window.start_port()
        self.session.spreadsheet_to_front()
        second, cells = measure_rows(self.session, 2, 3)
        for row, texts, ok in first + second:
            self.assertTrue(ok, "row %d should hold %s; the sheet holds %s" % (row, texts, cells))

    def test_a_missing_port_leaves_the_operator_free_to_choose_another(self):
        window = self.session.window
        change_instrument(self.session, "X-Rite Single")
        port_open = window.status_picture()
        window.click("Stop")
        # COM2 is mapped to a device that does not exist.
        window.choose("Com 2")
        window.click("Start")
        try:
            wait_for(lambda: window.status_picture() != port_open, 10, "the status")
        except TimeoutError:
            self.fail("the status still reads as an open port")
        self.assertTrue(window.alive())
        self.assertEqual(window.message_boxes(), [])
        # Start is still there to click, and Com 1 works.
        window.choose("Com 1")
        window.start_port()
        self.assertEqual(window.status_picture(), port_open)
        self.session.spreadsheet_to_front()
        self.measure_one("A1", "A2")

    def test_each_reading_is_journalled_with_its_outcome(self):
        change_instrument(self.session, "X-Rite Single")
        before = len(self.session.journal())
        self.measure_one("A1", "A2")
        wait_for(lambda: len(self.session.journal()) == before + 2, 10, "two rows")
        received, delivered = self.session.journal()[before:]
        self.assertEqual(received[2:5], ["X-Rite Single", "Direct", "received"])
        self.assertEqual(float(received[5]), self.session.office.cells("A1")["A1"])
        self.assertEqual(values(received), received[5:6])
        self.assertEqual(channels(received), ["V"])  # its line: "V1.45"
        self.assertEqual(delivered[0], received[0], "both rows name the same reading")
        self.assertEqual(delivered[4:], ["delivered"] + received[5:])

        # No spreadsheet to take the next one: it is journalled at once and waits, with no
        # box, and Reset giving it up is journalled too.
        window = self.session.window
        self.session.office.close_front()
        try:
            self.session.instrument.measure()
            wait_for(lambda: len(self.session.journal()) == before + 3, 10, "its row")
            time.sleep(1)
            self.assertEqual(window.message_boxes(), [], "a reading waits without a box")
            window.click("Reset")
            wait_for(lambda: len(self.session.journal()) == before + 4, 10, "one more row")
        finally:
            self.session.office.new_spreadsheet()
        received, discarded = self.session.journal()[before + 2:]
        self.assertEqual(received[4], "received")
        self.assertEqual(discarded[4], "discarded")
        self.assertEqual(discarded[0], received[0])

    def test_a_journal_that_cannot_be_written_is_reported_once(self):
        change_instrument(self.session, "X-Rite Single")
        window = self.session.window
        # A file where the journal's folder should be: no folder can be made there.
        blocked = os.path.join(self.session.data_folder, "Kelvara")
        moved = blocked + ".moved"
        os.makedirs(self.session.data_folder, exist_ok=True)
        if os.path.isdir(blocked):
            os.rename(blocked, moved)
        open(blocked, "w").close()
        try:
            self.measure_one("A1", "A2")
            box = wait_for(window.message_boxes, 15, "the journal's message")[0]
            window.dismiss(box)
            self.session.spreadsheet_to_front()
            self.measure_one("A2", "A3")
            time.sleep(1)
            self.assertEqual(window.message_boxes(), [], "told once")
        finally:
            os.remove(blocked)
            if os.path.isdir(moved):
                os.rename(moved, blocked)


if __name__ == "__main__":
    main()
