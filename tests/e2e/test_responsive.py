#!/usr/bin/python3 -B
"""The window keeps answering while the office and the disk take their time, through the
real window into Calc on the office interface that SAL_USE_VCLPLUGIN names, pinged all
along (the window manager's ping, which it answers from its event loop): while the Excel
button launches the office, while the office is stopped for 3 s with three readings on
their way, during fifty readings in one burst while another process writes and syncs a
large file, and during Quit with a reading on its way. Every value lands once, and no key
goes twice.

A window that stops answering is what this catches: seconds, against a window manager's
patience of about five. How promptly it answers is measured by bench/run."""
import sys
import unittest

from kelvara_session import slow_office

PROGRAMS = {}
# The longest a ping may wait for its answer here: well beyond what a window that answers
# takes on a machine busy launching the office (below half a second), below what one that
# waits for a stopped office takes (3 s).
LONGEST_ANSWER_MS = 2000


class ResponsiveTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session, cls.launch = slow_office.open_while_pinged(
            PROGRAMS["kelvara"], PROGRAMS["simulator"], PROGRAMS["pinger"])

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def assertAnswered(self, answers, what):
        print("%s: %s" % (what, answers), file=sys.stderr)
        self.assertGreater(answers.count, 0, what)
        self.assertEqual(answers.unanswered, 0, "%s: %s" % (what, answers))
        self.assertLess(answers.longest, LONGEST_ANSWER_MS, "%s: %s" % (what, answers))

    def test_1_while_the_office_launches(self):
        self.assertAnswered(self.launch, "while the office launched")

    def test_2_while_the_office_is_stopped(self):
        answers, ok, cells = slow_office.office_stops(self.session, PROGRAMS["pinger"])
        self.assertTrue(ok, "three readings, each once, cursor on A4: %s" % cells)
        self.assertAnswered(answers, "while the office was stopped")

    def test_3_a_burst_while_the_disk_is_busy(self):
        answers, ok, cells = slow_office.burst_with_busy_disk(self.session, PROGRAMS["pinger"])
        self.assertTrue(ok, "fifty readings, cursor on A51: %s" % cells)
        self.assertAnswered(answers, "during a burst with the disk busy")

    def test_4_quit_with_a_reading_on_its_way(self):
        answers, ok, cells, status = slow_office.quit_with_reading_on_its_way(
            self.session, PROGRAMS["pinger"])
        self.assertTrue(ok, "Kelvara waits for the reading on its way at Quit, and it lands "
                        "with the cursor on A2: %s" % cells)
        self.assertEqual(status, 0)
        self.assertAnswered(answers, "during Quit")


if __name__ == "__main__":
    PROGRAMS["kelvara"], PROGRAMS["simulator"], PROGRAMS["pinger"] = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
