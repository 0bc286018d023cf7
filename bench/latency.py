#!/usr/bin/python3 -B
"""Delivery into Calc with the real program driven through its window on a virtual
display, on the office interface that SAL_USE_VCLPLUGIN names:

- from the last byte of a reading written to the pseudo-terminal on COM1 to Calc's cursor
  on the cell where the next reading starts, all values in their cells: 30 "Macbeth
  RD-918" readings (one value) and 30 "X-Rite All" readings (four values);
- the longest the window takes to answer (a window-manager ping, answered from its event
  loop) while fifty "Macbeth RD-918" readings arrive in one burst.

Usage: latency.py KELVARA KELVARA_SIM WINDOW_ANSWER LABEL"""
import sys
import time

from kelvara_session.office import connect, front_document, pipe
from kelvara_session.session import Session, change_instrument
from kelvara_session.window_answer import WindowAnswers

READINGS = 30
BURST = 50


def spreadsheet():
    return front_document(connect(pipe()))


def wait_for_cursor(document, row, timeout=20):
    """Polls until the cursor stands on column A of `row`; the moment it does."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        address = document.getCurrentController().getSelection().getCellAddress()
        if address.Row == row and address.Column == 0:
            return time.monotonic()
    raise SystemExit("the cursor did not reach A%d" % (row + 1))


def check_row(sheet, row, texts):
    for column, text in enumerate(texts):
        cell = sheet.getCellByPosition(column, row)
        if abs(cell.getValue() - float(text)) > 1e-9:
            raise SystemExit("%s should hold %s" % (cell.AbsoluteName, text))


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def to_next_cell(session, document, model, first_row):
    """Milliseconds from each reading's last byte to the cursor where the next starts."""
    change_instrument(session, model)
    sheet = document.Sheets.getByIndex(0)
    times = []
    for row in range(first_row, first_row + READINGS):
        texts = session.instrument.measure()  # returns once the simulator has written it
        written = time.monotonic()
        landed = wait_for_cursor(document, row + 1)
        check_row(sheet, row, texts)
        times.append(1000 * (landed - written))
    return times


def main():
    kelvara, simulator, window_answer, label = sys.argv[1:5]
    session = Session(kelvara, simulator).open()
    try:
        document = spreadsheet()
        single = to_next_cell(session, document, "Macbeth RD-918", 0)
        four = to_next_cell(session, document, "X-Rite All", READINGS)
        # The burst, with the window pinged all along.
        change_instrument(session, "Macbeth RD-918")
        with WindowAnswers(window_answer, session.window.id) as answers:
            for _ in range(BURST):
                session.instrument.measure()
            wait_for_cursor(document, 2 * READINGS + BURST, timeout=180)
    finally:
        session.close()
    for name, times in (("1 value (Macbeth RD-918)", single), ("4 values (X-Rite All)", four)):
        print("%s: last byte to the cursor on the next reading's cell, %s, %d readings | "
              "p50 %.0f ms | p95 %.0f ms" % (label, name, READINGS, percentile(times, 0.5),
                                            percentile(times, 0.95)))
    print("%s: longest the window takes to answer during %d Macbeth RD-918 readings in one "
          "burst | %.1f ms (p99 %.1f ms, %d pings, %d unanswered)"
          % (label, BURST, answers.longest, answers.p99, answers.count, answers.unanswered))


if __name__ == "__main__":
    main()
