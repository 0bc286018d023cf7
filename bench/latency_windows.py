#!/usr/bin/python3 -B
"""Delivery into the test spreadsheet with the Windows program under Wine, driven through
its window on a virtual display, the spreadsheet a program of its own as Excel is: from
the last byte of a reading written to the pseudo-terminal on COM1 to the spreadsheet's
cursor on the cell where the next reading starts, all values in their cells, for "Macbeth
RD-918" readings (one value) and "X-Rite All" readings (four values). Each key waits the
delivery's pause before keys first, so a four-value reading takes seven pauses and more.

Usage: latency_windows.py KELVARA_EXE KELVARA_SIM TEST_SERVER_EXE WINE_PREFIX"""
import sys
import time

from kelvara_session.session import address, change_instrument, opened
from kelvara_session.windows_session import WindowsSession
from latency import percentile

READINGS = 10


def to_next_cell(session, model, first_row):
    """Milliseconds from each reading's last byte to the cursor where the next starts."""
    change_instrument(session, model)
    times = []
    for row in range(first_row, first_row + READINGS):
        texts = session.instrument.measure()  # returns once the simulator has written it
        written = time.monotonic()
        deadline = written + 30
        while session.office.cursor() != address(0, row + 1):
            if time.monotonic() > deadline:
                raise SystemExit("the cursor did not reach %s" % address(0, row + 1))
            time.sleep(0.005)
        times.append(1000 * (time.monotonic() - written))
        held = session.office.cells("%s:%s" % (address(0, row), address(len(texts) - 1, row)))
        if [held[address(column, row)] for column in range(len(texts))] != \
                [float(text) for text in texts]:
            raise SystemExit("row %d should hold %s, not %s" % (row + 1, texts, held))
    return times


def main():
    program, simulator, server, prefix = sys.argv[1:5]
    session = opened(WindowsSession(program, simulator, server, prefix))
    try:
        session.spreadsheet_to_front()
        single = to_next_cell(session, "Macbeth RD-918", 0)
        four = to_next_cell(session, "X-Rite All", READINGS)
    finally:
        session.close()
    for name, times in (("1 value (Macbeth RD-918)", single), ("4 values (X-Rite All)", four)):
        print("Windows under Wine: last byte to the cursor on the next reading's cell, %s, "
              "%d readings | p50 %.0f ms | p95 %.0f ms"
              % (name, READINGS, percentile(times, 0.5), percentile(times, 0.95)))


if __name__ == "__main__":
    main()
