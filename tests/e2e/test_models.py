#!/usr/bin/python3 -B
"""Each instrument family, measured through the real window into Calc: the operator
picks the model (and colour), clicks Start and measures twice; each reading must land
in a row of its own, cell by cell, with the cursor at the start of the next row."""
from e2e_session import SessionTest, main
from kelvara_session.session import change_instrument, measure_rows


def as_sent(texts):
    return texts


def whole_line(pattern):
    """"Direct": the instrument's whole line in one cell. The simulator names the four
    values in the order C, M, Y, K; the line holds K first."""
    return lambda texts: [pattern % (texts[3], texts[0], texts[1], texts[2])]


def magenta(texts):
    return [texts[1]]


# (model, colour, the cells a reading should fill): every model that delivers values,
# both layouts of the Macbeth four-colour densitometers, and both TC-6DS scalings.
CASES = [
    ("Macbeth RD-918", None, as_sent),
    ("Macbeth RD-1151PB", "Direct", whole_line("K %s C%s M%s Y%s")),
    ("Macbeth RD-1151PB", "C M Y K", as_sent),
    ("Macbeth RD-1255", "C M Y K", as_sent),
    ("Macbeth RD-1255", "M", magenta),
    ("X-Rite Single", None, as_sent),
    ("X-Rite 3Color", None, as_sent),
    ("X-Rite All", None, as_sent),
    ("X-Rite 504 Single", None, as_sent),
    ("X-Rite 504 All", None, as_sent),
    ("TC-6DS Density", None, as_sent),
    ("TC-6DS Reflection", None, as_sent),
]


class ModelTest(SessionTest):
    def test_each_model_fills_its_cells(self):
        for model, colour, expect in CASES:
            with self.subTest(model=model, colour=colour):
                self.setUp()
                change_instrument(self.session, model, colour)
                results, cells = measure_rows(self.session, 2, 1, expect)
                for row, texts, ok in results:
                    self.assertTrue(ok, "row %d should hold %s; the sheet holds %s"
                                    % (row, texts, cells))


if __name__ == "__main__":
    main()
