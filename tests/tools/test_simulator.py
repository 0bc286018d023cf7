#!/usr/bin/python3 -B
"""The simulator program with an instruments file: it lists the file's instruments after
the built-in models and plays any of them on a pseudo-terminal, with the instrument's
line settings and its sample line with new values each time; a file that cannot be used
ends it with the file's fault."""
import os
import re
import select
import subprocess
import sys
import tempfile
import termios
import unittest

SIMULATOR = None

SPECTRO = r"""{
  "version": 1,
  "instruments": [
    {
      "name": "Spectro LAB",
      "line": {"baud": 9600, "data bits": 7, "stop bits": 2, "parity": "odd"},
      "completion": "line end",
      "fields": [
        {"number": 1, "channel": "L", "then": ["right"]},
        {"number": 2, "channel": "a", "then": ["right"]},
        {"number": 3, "channel": "b", "then": ["line end", "left", "left"]}
      ],
      "sample": "L* {L:52.31} a* {a:-3.10} b* {b:12.77}\r\n"
    },
    {
      "name": "Gloss Meter",
      "line": {"baud": 4800, "data bits": 8, "stop bits": 1},
      "completion": {"longer than": 7},
      "fields": [{"start": 4, "count": 5, "scale": 10, "channel": "G", "then": ["tab"]}],
      "sample": "GU {G: 9.55}\r\n"
    }
  ]
}
"""

# What the line settings look like from the other end of a pseudo-terminal: Linux's keep
# eight bits without parity whatever they are given, so the speed and the stop bits show.
BAUD = {termios.B1200: 1200, termios.B4800: 4800, termios.B9600: 9600}


def run(*arguments, timeout=20):
    return subprocess.run([SIMULATOR, *arguments], capture_output=True, text=True,
                          timeout=timeout)


class SimulatorTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="kelvara-sim-test-")
        self.instruments = os.path.join(self.folder.name, "instruments.json")
        with open(self.instruments, "w", encoding="utf-8") as file:
            file.write(SPECTRO)

    def tearDown(self):
        self.folder.cleanup()

    def play(self, model, count, *options):
        """Plays `count` readings of the model on a pseudo-terminal, as Kelvara's end
        would receive them: (the bytes sent, the cells announced, the line's baud rate and
        stop bits)."""
        master, slave = os.openpty()
        try:
            played = run("--instruments", self.instruments, "--model", model, "--count",
                          str(count), "--interval", "0", "--seed", "3", "--device",
                          os.ttyname(slave), *options)
            self.assertEqual(played.returncode, 0, played.stderr)
            attributes = termios.tcgetattr(master)
            received = b""
            while select.select([master], [], [], 0.5)[0]:
                received += os.read(master, 4096)
        finally:
            os.close(master)
            os.close(slave)
        cells = [line.split("\t")[1:] for line in played.stdout.splitlines()
                 if line.startswith("READING ")]
        stop_bits = 2 if attributes[2] & termios.CSTOPB else 1
        return received, cells, (BAUD.get(attributes[5], attributes[5]), stop_bits)

    def test_the_files_instruments_follow_the_built_in_models(self):
        built_in = run("--list")
        listed = run("--list", "--instruments", self.instruments)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout, built_in.stdout + "11\tSpectro LAB\n12\tGloss Meter\n")
        self.assertEqual(len(built_in.stdout.splitlines()), 11)

    def test_an_instrument_of_the_file_plays_its_sample_with_new_values(self):
        received, cells, line = self.play("Spectro LAB", 3)
        self.assertEqual(line, (9600, 2))
        self.assertEqual(len(cells), 3)
        self.assertEqual(received, b"".join(
            ("L* %s a* %s b* %s\r\n" % tuple(reading)).encode() for reading in cells))
        for reading in cells:
            # Each number keeps its sign and its shape, so that every field keeps its place.
            self.assertRegex(reading[0], r"^\d\d\.\d\d$")
            self.assertRegex(reading[1], r"^-\d\.\d\d$")
            self.assertRegex(reading[2], r"^\d\d\.\d\d$")
        self.assertEqual(len({tuple(reading) for reading in cells}), 3, cells)

    def test_a_scaled_field_announces_the_scaled_value(self):
        received, cells, line = self.play("12", 2)
        self.assertEqual(line, (4800, 1))
        sent = re.findall(rb"GU  (\d\.\d\d)\r\n", received)
        self.assertEqual(len(sent), 2, received)
        for value, reading in zip(sent, cells):
            self.assertAlmostEqual(float(reading[0]), float(value) * 10)

    def test_a_built_in_model_plays_as_before(self):
        received, cells, line = self.play("X-Rite All", 2)
        self.assertEqual(line, (1200, 1))
        for (c, m, y, v), sent in zip(cells, received.split(b"\r\n")):
            self.assertEqual(sent, ("V%s C%s M%s Y%s " % (v, c, m, y)).encode())

    def test_the_readmes_example_is_a_good_file(self):
        """The example that README.md gives of a file, so that it stays one that works."""
        readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                              "README.md")
        with open(readme, encoding="utf-8") as file:
            text = file.read()
        section = text[text.index("## Instruments of your own"):]
        example = section[section.index("```json\n") + 8:section.index("\n```\n")]
        with open(self.instruments, "w", encoding="utf-8") as file:
            file.write(example)
        listed = run("--list", "--instruments", self.instruments)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout.splitlines()[11:],
                         ["11\tSpectro LAB", "12\tQuad Densitometer"])
        received, cells, line = self.play("Quad Densitometer", 1)
        self.assertEqual(line, (1200, 2))
        c, m, y, k = cells[0]
        self.assertEqual(received, ("K%s C%s M%s Y%s \r\n" % (k, c, m, y)).encode())

    def test_a_file_that_cannot_be_used_ends_the_simulator_with_its_fault(self):
        with open(self.instruments, "w", encoding="utf-8") as file:
            file.write(SPECTRO.replace('"number": 2', '"number": 0'))
        for arguments in (["--list"], ["--model", "Spectro LAB", "--count", "1"]):
            refused = run("--instruments", self.instruments, *arguments)
            self.assertEqual(refused.returncode, 2)
            self.assertIn(self.instruments + ' line 10: "fields"[1].number: must be a whole '
                          'number from 1 to 100', refused.stderr)
        missing = run("--instruments", self.instruments + ".gone", "--list")
        self.assertEqual(missing.returncode, 2)
        self.assertIn("instruments.json.gone: cannot be read: there is no such file",
                      missing.stderr)
        # Without the file its instruments are unknown.
        unknown = run("--model", "Spectro LAB", "--count", "1")
        self.assertEqual(unknown.returncode, 2)
        self.assertIn('unknown model "Spectro LAB"', unknown.stderr)


if __name__ == "__main__":
    SIMULATOR = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
