#!/usr/bin/python3 -B
"""Kelvara at work without an instrument or a display: a short session on a virtual
display, driven as an operator drives it, with the instrument simulator on COM1.

Usage: demo.py KELVARA KELVARA_SIM SCREENSHOT.png
Prints the cells that landed in Calc and exits 0 only if they are the readings sent.
"""
import sys
import time

from kelvara_session.session import Session, SessionError, change_instrument, measure_rows

# (model, colour) measured twice each, one reading per row.
STEPS = [
    ("Macbeth RD-918", None),
    ("X-Rite 3Color", None),
    ("Macbeth RD-1151PB", "C M Y K"),
    ("TC-6DS Density", None),
]
READINGS_PER_MODEL = 2


def main():
    kelvara, simulator, screenshot = sys.argv[1:4]
    began = time.monotonic()
    session = Session(kelvara, simulator)
    rows = []
    try:
        print("Starting a virtual display, Kelvara and LibreOffice Calc (clicking Excel)...",
              flush=True)
        try:
            session.open()
        except SessionError as error:
            print("The demo cannot start: %s." % error, file=sys.stderr)
            return 1
        row = 1
        for model, colour in STEPS:
            print("Measuring with %s%s..." % (model, ", " + colour if colour else ""),
                  flush=True)
            change_instrument(session, model, colour)
            results, _ = measure_rows(session, READINGS_PER_MODEL, row)
            rows += [(model, row, texts, ok) for row, texts, ok in results]
            row += READINGS_PER_MODEL
        cells = session.office.cells("A1:D%d" % (row - 1))
        session.window.to_front()  # Kelvara over the sheet, for the picture
        session.desktop.screenshot(screenshot)
    finally:
        session.close()
    print()
    print("%-18s %-4s %-8s %-8s %-8s %-8s %s" % ("model", "row", "A", "B", "C", "D", "sent"))
    for model, row, texts, ok in rows:
        shown = [cells["%s%d" % (column, row)] for column in "ABCD"]
        print("%-18s %-4d %-8s %-8s %-8s %-8s %s" % (
            model, row, *["" if value is None else "%g" % value if isinstance(value, float)
                          else value for value in shown],
            " ".join(texts) + ("" if ok else "   <- WRONG")))
    good = all(ok for _, _, _, ok in rows)
    print()
    print("%s: %d readings, %s in Calc; screenshot %s; %.0f s" % (
        "PASS" if good else "FAIL", len(rows), "all" if good else "NOT all",
        screenshot, time.monotonic() - began))
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main())
