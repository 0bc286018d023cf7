#!/usr/bin/python3 -B
"""The longest the window goes without answering (a window-manager ping, answered from its
event loop) while the office and the disk take their time, with the real program driven
through its window into Calc on the office interface that SAL_USE_VCLPLUGIN names: the
Excel button launching the office, the office stopped for 3 s with three readings on their
way, fifty readings in one burst while another process writes and syncs a large file, and
Quit with a reading on its way (see kelvara_session.slow_office).

Usage: responsive.py KELVARA KELVARA_SIM WINDOW_ANSWER LABEL"""
import sys

from kelvara_session import slow_office


def row(label, what, answers, landed=True):
    print("%s: longest the window goes without answering, %s | %.0f ms (p99 %.0f ms, %d pings, "
          "%d unanswered within 10 s%s)"
          % (label, what, answers.longest, answers.p99, answers.count, answers.unanswered,
             "" if landed else "; NOT every reading landed once"))


def main():
    kelvara, simulator, pinger, label = sys.argv[1:5]
    session, launch = slow_office.open_while_pinged(kelvara, simulator, pinger)
    try:
        row(label, "while the Excel button launches the office", launch)
        answers, ok, _ = slow_office.office_stops(session, pinger)
        row(label, "while the office is stopped for 3 s with three readings on their way",
            answers, ok)
        answers, ok, _ = slow_office.burst_with_busy_disk(session, pinger)
        row(label, "during fifty readings in one burst with the disk busy", answers, ok)
        answers, ok, _, _ = slow_office.quit_with_reading_on_its_way(session, pinger)
        row(label, "during Quit with a reading on its way", answers, ok)
    finally:
        session.close()


if __name__ == "__main__":
    main()
