"""The program's journal of readings, read back by the tests."""
import csv
import os


def read_journal(folder):
    """The rows of every day's file in the folder, in order of days, without the files'
    headers; [] while there is none."""
    rows = []
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        with open(os.path.join(folder, name), encoding="utf-8-sig", newline="") as file:
            rows += list(csv.reader(file))[1:]
    return rows
