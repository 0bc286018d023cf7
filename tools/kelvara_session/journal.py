"""The program's journal of readings, read back by the tests."""
import csv
import os
import re


def read_journal(folder, profile=None):
    """The rows of every day's file of the profile (the first Kelvara's without one) in the
    folder, in order of days, without the files' headers; [] while there is none."""
    day = re.compile(r"^\d{4}-\d{2}-\d{2}%s\.csv$" % ("-" + re.escape(profile) if profile else ""))
    rows = []
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if not day.match(name):
            continue
        with open(os.path.join(folder, name), encoding="utf-8-sig", newline="") as file:
            rows += list(csv.reader(file))[1:]
    return rows


def values(row):
    """A row's values: its Value 1 to Value 4 up to the last one filled. (A file begun by
    an earlier version has rows without the empty value columns and the Channels.)"""
    found = row[5:9]
    while len(found) > 1 and found[-1] == "":
        found.pop()
    return found


def channels(row):
    """What each of a row's values measures ("C M Y V" as ["C", "M", "Y", "V"]); [] for a
    value of no channel, and for a row of a file begun by an earlier version."""
    return row[9].split() if len(row) > 9 else []


def reading_id(row):
    """The id that joins a reading's rows: its Id, or for a row of a file begun by an
    earlier version, which has none, its Reading (the time it was complete)."""
    return row[10] if len(row) > 10 and row[10] else row[0]
