#!/usr/bin/python3 -B
"""The longest the window goes without answering (a window-manager ping, answered from its
event loop) while the office and the disk take their time, with the real program driven
through its window into Calc on the office interface that SAL_USE_VCLPLUGIN names: the
Excel button launching the office, the office stopped for 3 s with three readings on their
way, fifty readings in one burst while another process writes and syncs a large file, and
Quit with a reading on its way (see kelvara_session.slow_office).

Each figure comes with that of an idle window pinged beside it for the same span: the
share of the display server and of a machine busy with the office.

Usage: responsive.py KELVARA KELVARA_SIM WINDOW_ANSWER IDLE_WINDOW LABEL"""
import sys

from kelvara_session import slow_office
from kelvara_session.window_answer import WindowAnswers


def row(label, what, answers, landed=True):
    print("%s: longest the window goes without answering, %s | %.0f ms (p99 %.0f ms, %d pings, "
          "%d unanswered within 10 s; an idle window beside it: longest %.0f ms%s)"
          % (label, what, answers.longest, answers.p99, answers.count, answers.unanswered,
             answers.beside.longest, "" if landed else "; NOT every reading landed once"))


def main():
    kelvara, simulator, pinger, WindowAnswers.idle_window, label = sys.argv[1:6]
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
