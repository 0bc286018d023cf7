#!/usr/bin/python3 -B
"""Latency of one reading: from the last byte of a "Macbeth RD-918" reading written to
the pseudo-terminal on COM1 to the moment its value can be read in the Calc cell, over
50 readings, with the real program driven through its window on a virtual display.

Usage: latency.py KELVARA KELVARA_SIM"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools",
                                "session"))
import uno  # noqa: E402
from office import pipe  # noqa: E402
from session import Session  # noqa: E402

READINGS = 50
TICK_MS = 50          # the capture timer
INTERVAL_MS = 11      # a block ends this long after its last byte (time-out 100 ms)
KEY_PAUSE_MS = 500    # before each navigation key


def spreadsheet():
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    remote = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe())
    desktop = remote.ServiceManager.createInstanceWithContext(
        "com.sun.star.frame.Desktop", remote)
    return desktop.getCurrentComponent()


def wait_for_cursor_row(document, row, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        selection = document.getCurrentController().getSelection()
        if selection.getCellAddress().Row == row:
            return True
    return False


def wait_for_value(cell, value, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if cell.getFormula() and abs(cell.getValue() - value) < 1e-9:
            return True
    return False


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def main():
    session = Session(sys.argv[1], sys.argv[2]).open()
    try:
        line = session.connect_line()
        session.window.start_port()
        session.spreadsheet_to_front()
        document = spreadsheet()
        sheet = document.Sheets.getByIndex(0)
        latencies, key_delays = [], []
        for row in range(READINGS):
            value = round(0.5 + row / 100, 2)
            os.write(line, ("D   %.2f\r\n" % value).encode())
            written = time.monotonic()
            if not wait_for_value(sheet.getCellByPosition(0, row), value):
                raise SystemExit("reading %d did not reach A%d" % (row + 1, row + 1))
            landed = time.monotonic()
            latencies.append(1000 * (landed - written))
            # Return follows after its pause; the next reading waits for the cursor.
            if not wait_for_cursor_row(document, row + 1):
                raise SystemExit("the cursor did not move on from A%d" % (row + 1))
            key_delays.append(1000 * (time.monotonic() - landed))
    finally:
        session.close()
    print("latency to the cell, %d x Macbeth RD-918 | p50 %.0f ms | p95 %.0f ms | "
          "design: block end %d ms + up to one tick %d ms = %d ms"
          % (READINGS, percentile(latencies, 0.5), percentile(latencies, 0.95), INTERVAL_MS,
             TICK_MS, INTERVAL_MS + TICK_MS))
    print("value to the cursor on the next row (not in the latency) | p50 %.0f ms | "
          "p95 %.0f ms | design: key pause %d ms, then the key"
          % (percentile(key_delays, 0.5), percentile(key_delays, 0.95), KEY_PAUSE_MS))


if __name__ == "__main__":
    main()
