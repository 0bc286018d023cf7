"""Shared by the end-to-end tests: one session (virtual desktop, Kelvara, Calc) per test
file, started once, with the programs' paths from the command line."""
import sys
import unittest

from kelvara_session.session import Session, opened

PROGRAMS = {}


class SessionTest(unittest.TestCase):
    """Opens one session for the test class; each test starts on an empty sheet with
    the cursor on A1."""

    @classmethod
    def setUpClass(cls):
        cls.session = opened(Session(PROGRAMS["kelvara"], PROGRAMS["simulator"]))

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def setUp(self):
        # As an operator starting afresh: port closed, a new page of the log, Com 1 and
        # Enter.
        window = self.session.window
        window.click("Stop")
        window.click("Reset")
        window.choose("Com 1")
        window.choose("Enter")
        self.session.office.reset()

    def assertLanded(self, outcome, what):
        ok, cells = outcome
        self.assertTrue(ok, "%s; the sheet holds %s" % (what, cells))


def main():
    """Usage: test_x.py KELVARA KELVARA_SIM [unittest arguments]"""
    PROGRAMS["kelvara"], PROGRAMS["simulator"] = sys.argv[1:3]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
