#!/usr/bin/python3 -B
"""The operator's set-up on the real program, without an office: the device behind a
port from the command line, settings that survive Quit and a new start (checked on the
line), --defaults, a damaged settings file, and a floating bar after a new start."""
import configparser
import os
import shutil
import subprocess
import sys
import tempfile
import termios
import unittest

from kelvara_session.desktop import DesktopTestCase
from kelvara_session.processes import wait_for
from kelvara_session.simulator import model_names
from kelvara_session.window import KelvaraWindow, xdotool

PROGRAM = None
SIMULATOR = None

# What the line settings look like from the other end of a pseudo-terminal. (Linux's
# pseudo-terminals keep eight bits without parity whatever they are given, so the speed
# and the stop bits are what shows.)
BAUD = {termios.B1200: 1200, termios.B4800: 4800, termios.B9600: 9600, termios.B38400: 38400}


class Line:
    """A pseudo-terminal: the program opens its device, the test reads the settings the
    program gave it from the other end."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        self.device = os.ttyname(self.slave)

    def settings(self):
        """(baud rate, stop bits)"""
        attributes = termios.tcgetattr(self.master)
        return BAUD.get(attributes[5], attributes[5]), 2 if attributes[2] & termios.CSTOPB else 1

    def close(self):
        os.close(self.master)
        os.close(self.slave)


def stacking():
    """The managed windows from the bottom up, as the window manager stacks them."""
    answer = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"],
                            capture_output=True, text=True, check=True).stdout
    return [str(int(window, 16)) for window in answer.split("#", 1)[1].split(",")]


class SetupTest(DesktopTestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kelvara-setup-")
        self.environment = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                                XDG_DATA_HOME=os.path.join(self.folder, "data"))
        for name in ("KELVARA_COM1", "KELVARA_COM2"):
            self.environment.pop(name, None)
        self.lines = [Line(), Line()]
        self.window = None

    def tearDown(self):
        if self.window and self.window.alive():
            self.window.process.kill()
        for line in self.lines:
            line.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    @property
    def settings_file(self):
        return os.path.join(self.folder, "config", "Kelvara", "Kelvara.conf")

    def saved(self):
        parser = configparser.RawConfigParser(strict=False, interpolation=None)
        parser.read(self.settings_file)
        return parser

    def start(self, *arguments, error_output=None):
        self.window = KelvaraWindow(self.processes, [PROGRAM, *arguments], self.environment,
                                    model_names(SIMULATOR), error_output).start()
        return self.window

    def start_port(self):
        """Start; no spreadsheet was launched, so its message box is closed."""
        self.window.click("Start")
        box = wait_for(self.window.message_boxes, 10, "the spreadsheet's message")[0]
        self.window.dismiss(box)

    def quit(self):
        self.assertEqual(self.window.quit(), 0)

    def test_choices_come_back_after_quit_and_a_new_start(self):
        line = self.lines[0]
        window = self.start("--com1", line.device)
        window.pick("Model", "X-Rite All")
        window.pick("BaudRate", "9600")
        window.pick("StopBits", "2")
        window.pick("Parity", "Even")
        window.choose("Tab")
        self.start_port()
        self.assertEqual(line.settings(), (9600, 2))
        window.click("Stop")
        self.quit()
        first = self.saved()
        self.assertEqual(first.get("ports", "com1"), line.device)
        self.assertEqual(first.get("General", "lineEnd"), "1")
        self.assertEqual(first.get("lists", "ComboBoxModel"), "X-Rite All")
        self.assertEqual(first.get("lists", "ComboBoxDataBits"), "7")  # the preset's
        self.assertEqual(first.get("line", "parity"), "2")  # even, picked

        # A new start on another line: the saved lists and line settings come back.
        self.lines[0].close()
        self.lines[0] = line = Line()
        self.start("--com1", line.device)
        self.start_port()
        self.assertEqual(line.settings(), (9600, 2))
        self.window.click("Stop")
        self.quit()
        second = self.saved()
        for section in ("lists", "line"):
            self.assertEqual(dict(second.items(section)), dict(first.items(section)), section)
        self.assertEqual(second.get("General", "lineEnd"), "1")

        # --defaults: the first start's choices, and the next Quit saves over them.
        self.start("--defaults", "--com1", line.device)
        self.start_port()
        self.assertEqual(line.settings(), (1200, 1))
        self.window.click("Stop")
        self.quit()
        self.assertEqual(self.saved().get("lists", "ComboBoxModel"), "Macbeth RD-918")
        self.assertEqual(self.saved().get("General", "lineEnd"), "0")

    def test_the_saved_device_is_used_without_a_command_line(self):
        line = self.lines[1]
        self.start("--com2", line.device)
        self.window.choose("Com 2")
        self.quit()
        self.start()
        self.start_port()
        # The program gave the saved device its line settings (a new one runs at 38400).
        self.assertEqual(line.settings(), (1200, 1))
        self.window.click("Stop")
        self.quit()
        self.assertEqual(self.saved().get("ports", "com2"), line.device)
        self.assertEqual(self.saved().get("General", "port"), "1")

        # The environment names another device for one run: it is used, and the saved
        # choice stays for the runs after.
        other = self.lines[0]
        self.environment["KELVARA_COM2"] = other.device
        self.start()
        self.start_port()
        self.assertEqual(other.settings(), (1200, 1))
        self.window.click("Stop")
        self.quit()
        self.assertEqual(self.saved().get("ports", "com2"), line.device)

    def test_a_floating_bar_comes_back_above_the_window_and_usable(self):
        window = self.start("--com2", self.lines[1].device)
        # A double click on the Com Port bar's grip, beside the Toolbar's last button.
        xdotool("mousemove", "--window", window.id, "258", "18", "click", "--repeat", "2",
                "--delay", "80", "1")
        wait_for(lambda: xdotool("search", "--onlyvisible", "--name", "^ToolWindowCom$"), 10,
                 "the Com Port bar floating")
        self.quit()

        window = self.start()
        bar = wait_for(lambda: xdotool("search", "--onlyvisible", "--name", "^ToolWindowCom$"),
                       10, "the Com Port bar floating again")[0]
        for moment in ("after the start", "after a click on the window"):
            order = stacking()
            self.assertLess(order.index(window.id), order.index(bar), moment)
            window.click_at(150, 126)  # the status bar
        # Its "Com 2", below the caption and "Com Port", takes the click.
        xdotool("mousemove", "--window", bar, "85", "45", "click", "1")
        self.quit()
        self.assertEqual(self.saved().get("General", "port"), "1")

    def test_a_damaged_settings_file_is_ignored_entry_by_entry(self):
        os.makedirs(os.path.dirname(self.settings_file))
        with open(self.settings_file, "w") as file:
            file.write("[General]\nport=7\nlineEnd=1\ncolour=-3\ncolourEnabled=maybe\n"
                       "[line]\nbaud=-5\ndataBits=eight\nparity=9\nstopBits=1\n"
                       "[lists]\nComboBoxBaudRate=4800\nComboBoxModel=No such model\n"
                       "[window]\ngeometry=@ByteArray(\\x1\\x2garbage)\nstate=12\n"
                       "[ports]\ncom1=%s\n" % self.lines[0].device)
        self.start()
        self.start_port()
        # The port's own settings were out of range: it keeps its defaults.
        self.assertEqual(self.lines[0].settings(), (1200, 1))
        self.window.click("Stop")
        self.quit()
        saved = self.saved()
        self.assertEqual(saved.get("General", "port"), "0")
        self.assertEqual(saved.get("General", "lineEnd"), "1")
        self.assertEqual(saved.get("lists", "ComboBoxBaudRate"), "4800")
        self.assertEqual(saved.get("lists", "ComboBoxModel"), "Macbeth RD-918")

        # Not a settings file at all.
        with open(self.settings_file, "wb") as file:
            file.write(bytes(range(256)) * 4)
        self.start()
        self.quit()

    def test_verbose_logs_the_way_of_a_reading_and_is_off_by_default(self):
        """--verbose logs to the error output and to the log file, where a program without a
        console is read; without it, neither has a line of the reading's way."""
        line = self.lines[0]
        log_file = os.path.join(self.folder, "data", "Kelvara", "log", "kelvara.log")
        logs, files = [], []
        for verbose in (True, False):
            path = os.path.join(self.folder, "errors-%s.txt" % verbose)
            with open(path, "w") as errors:
                arguments = ["--verbose"] if verbose else []
                self.start("--defaults", "--com1", line.device, *arguments, error_output=errors)
                self.start_port()
                os.write(line.master, b"   1.234\r\n")
                # No spreadsheet was launched: the reading waits for one, and Quit asks
                # before it gives the reading up.
                self.window.click("Stop")
                self.window.click("Quit")
                question = wait_for(self.window.message_boxes, 10, "Quit's question")[0]
                self.window.answer_yes(question)
                self.assertEqual(self.window.process.wait(20), 0)
            with open(path) as errors:
                logs.append(errors.read())
            # Without --verbose, nothing here is a warning: no file may have been begun.
            if os.path.exists(log_file):
                with open(log_file) as file:
                    files.append(file.read())
                os.remove(log_file)
            else:
                files.append("")
        verbose, quiet = logs
        for expected in ("kelvara.serial: %s opened: 1200 baud, 8 data bits, no parity, "
                         "1 stop bit" % line.device,
                         "kelvara.serial: received 10 bytes",
                         'kelvara.capture: line 1 complete (model 6, colour 0): "   1.234"',
                         "kelvara.delivery: readings wait: 1 reading waiting for the "
                         "spreadsheet: press Excel to launch it",
                         "kelvara.serial: %s closed" % line.device):
            self.assertIn(expected, verbose, "the log:\n" + verbose)
            category, text = expected.split(": ", 1)
            self.assertIn("%s debug: %s" % (category, text), files[0], "the file:\n" + files[0])
        self.assertNotIn("kelvara.", quiet)
        self.assertNotIn("kelvara.serial", files[1])


if __name__ == "__main__":
    PROGRAM, SIMULATOR = sys.argv[1:3]  # the simulator lists the models
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
