#!/usr/bin/python3 -B
"""Plant publishing with the real program and Debian's mosquitto: three stations on one
broker, a broker outage with Kelvara quit and started again meanwhile, a topic root of the
plant's own chosen while messages wait, TLS with a certificate authority made here, a
broker that admits only stations with a certificate it trusts, the brokers and options that
cannot be used, and a station without a spreadsheet. No office runs: each reading waits for one and Reset gives it up, so
publishing is seen not to depend on the spreadsheet."""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from kelvara_session.broker import (Broker, Subscriber, free_port, make_authority,
                                    make_client_certificate, make_server_certificate)
from kelvara_session.desktop import DesktopTestCase
from kelvara_session.journal import read_journal, reading_id, values as journal_values
from kelvara_session.processes import wait_for
from kelvara_session.simulator import Simulator, model_names
from kelvara_session.window import KelvaraWindow, xdotool

PROGRAM = None
SIMULATOR = None


class StationWindow(KelvaraWindow):
    """Kelvara's window found by its process, so that several share one display."""

    def _find(self):
        found = xdotool("search", "--all", "--onlyvisible", "--pid", str(self.process.pid), "--name",
                        "^Kelvara$")
        return found[0] if found else None

    def message_boxes(self):
        return xdotool("search", "--all", "--onlyvisible", "--pid", str(self.process.pid), "--name",
                       "^Kelvara.exe$")


class Station:
    """One Kelvara with a simulated instrument on COM1, its own settings, journal and
    error output."""

    def __init__(self, processes, folder, model, environment=None, home=None, profile=None):
        """`home`: the folder of settings and data, shared by Kelvaras of one computer
        (`folder` by default); `profile`: the one this Kelvara starts with."""
        self.folder = folder
        self.home = home or folder
        self.profile = profile
        self.model = model
        self._processes = processes
        os.makedirs(folder, exist_ok=True)
        self.instrument = Simulator(processes, SIMULATOR, model,
                                    seed=sum(map(ord, os.path.basename(folder))))
        self.environment = dict(os.environ, KELVARA_COM1=self.instrument.port,
                                XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                                XDG_DATA_HOME=os.path.join(self.home, "data"),
                                **(environment or {}))
        self.window = None
        self.readings = []  # (id, colour, values) in the order measured
        self.times = {}  # id: the journal's Reading, when it was complete
        self._errors = None
        self.runs = 0

    def start(self, *arguments, spreadsheet=True, told=False):
        """Starts the window, picks the model and clicks Start. `told`: the window comes
        up with one box, which is closed first."""
        self.runs += 1
        self._errors = open(self._errors_of(self.runs), "wb")
        profile = ["--profile", self.profile] if self.profile else []
        self.window = StationWindow(self._processes, [PROGRAM, *profile, *arguments],
                                    self.environment,
                                    model_names(SIMULATOR), self._errors).launch()
        if told:
            self.window.dismiss(wait_for(self.window.message_boxes, 20, "the box at start")[0])
        self.window.shown()
        self.window.pick("Model", self.model)
        self.window.click("Start")
        if spreadsheet:
            # No office was launched: the window says so once.
            self.window.dismiss(
                wait_for(self.window.message_boxes, 10, "the spreadsheet's box")[0])
        return self

    def journal(self):
        return read_journal(os.path.join(self.home, "data", "Kelvara", "journal"), self.profile)

    def received(self):
        return [row for row in self.journal() if row[4] == "received"]

    def outcomes(self, wanted):
        return [r[4] for r in self.journal() if reading_id(r) == wanted and r[4] != "received"]

    def measure(self, reset=True):
        """One reading, journalled as received, then (with `reset`) given up with Reset as
        it waits for a spreadsheet; kept with its id, colour and values as the journal has
        them."""
        count = len(self.received())
        self.instrument.measure()
        row = wait_for(lambda: self.received()[count:], 20, "the reading in the journal")[0]
        if reset:
            self.window.click("Reset")
            wait_for(lambda: "discarded" in self.outcomes(reading_id(row)), 20,
                     "the reading to be discarded")
        self.readings.append((reading_id(row), row[3], journal_values(row)))
        self.times[reading_id(row)] = row[0]

    def quit(self):
        status = self.window.quit()
        self.close()
        return status

    def close(self):
        if self._errors:
            self._errors.close()

    def _errors_of(self, run):
        return os.path.join(self.folder, "errors-%d.txt" % run)

    def notes(self, text, run=None):
        """The lines of a run's error output (the last run's) so far that hold `text`."""
        with open(self._errors_of(run or self.runs), encoding="utf-8") as errors:
            return [line.strip() for line in errors if text in line]


class PlantTest(DesktopTestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kelvara-plant-")
        self.subscribers = []
        self.stations = []
        self.addCleanup(self._clean_up)

    def _clean_up(self):
        for station in self.stations:
            if station.window and station.window.alive():
                station.window.process.kill()
            station.close()
        for subscriber in self.subscribers:
            subscriber.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def broker(self, **options):
        folder = os.path.join(self.folder, "broker")
        os.makedirs(folder, exist_ok=True)
        return Broker(self.processes, folder, **options).start()

    def subscribe(self, broker, **options):
        subscriber = Subscriber(broker, **options)
        self.subscribers.append(subscriber)
        return subscriber

    def station(self, name, model="X-Rite All", environment=None, **computer):
        station = Station(self.processes, os.path.join(self.folder, name), model, environment,
                          **computer)
        self.stations.append(station)
        return station

    def assertPublished(self, subscriber, topic, station, timeout=30, readings=None):
        """Every reading of the station (or those of `readings`) arrives on the topic, each
        id at least once, the first of each in the order measured, with the journal's
        fields and values."""
        readings = station.readings if readings is None else readings
        ids = [known for known, _, _ in readings]
        wait_for(lambda: set(ids) <= {p["reading"] for p in subscriber.on(topic)}, timeout,
                 "%d readings on %s" % (len(ids), topic))
        first = {}
        for payload in subscriber.on(topic):
            first.setdefault(payload["reading"], payload)
        self.assertEqual([i for i in first if i in ids], ids, "in the order measured")
        for known, colour, values in readings:
            payload = first[known]
            self.assertEqual(payload["time"], station.times[known])
            self.assertEqual(payload["model"], station.model)
            self.assertEqual(payload["colour"], colour)
            self.assertEqual(len(payload["values"]), len(values))
            for sent, journalled in zip(payload["values"], values):
                # A JSON number, not a text; a value such as 1.00 is written as 1.
                self.assertTrue(isinstance(sent, (int, float)) and not isinstance(sent, bool),
                                "%r should be a number" % (sent,))
                self.assertAlmostEqual(sent, float(journalled), places=9)

    def assertToldOnce(self, station, cause):
        """The station cannot connect for this cause: told once in the error output, and the
        same words in the state that the picture's tooltip shows (logged with --verbose)."""
        wait_for(lambda: station.notes("cannot connect"), 15, "the cause")
        time.sleep(3)  # attempts meanwhile are not told again
        self.assertEqual(station.notes("Plant publishing cannot connect"),
                         ["kelvara.plant: Plant publishing cannot connect: %s. Readings "
                          "are kept and published once it connects." % cause])
        states = station.notes("Plant: cannot connect")
        self.assertTrue(states, "the state is logged with --verbose")
        for state in states:
            self.assertRegex(state, "^kelvara.plant: Plant: cannot connect: %s"
                             r"( \(\d+ messages waiting\))?$" % re.escape(cause))
        self.assertEqual(station.notes("Plant: connected"), [])

    def test_three_stations_publish_every_reading_to_one_broker(self):
        broker = self.broker()
        subscriber = self.subscribe(broker)
        stations = {
            "press-1": self.station("one"),
            # Outside characters never reach a topic.
            "press_2_x_": self.station("two", "X-Rite 3Color"),
            # A comma-decimal locale: the value "1,235" is the number 1.235.
            "press-3": self.station("three", "TC-6DS Density",
                                    {"LC_ALL": "de_DE.UTF-8", "LANG": "de_DE.UTF-8"}),
        }
        names = {"press-1": "press-1", "press_2_x_": "press/2+x#", "press-3": "press-3"}
        for topic_name, station in stations.items():
            station.start("--broker", broker.url, "--station", names[topic_name])
        for _ in range(2):
            for station in stations.values():
                station.measure()
        tc6ds = stations["press-3"].readings[0][2]
        self.assertTrue(all("," not in value and "." in value for value in tc6ds), tc6ds)
        for topic_name, station in stations.items():
            topic = "kelvara/%s/" % topic_name
            self.assertPublished(subscriber, topic + "readings", station)
            wait_for(lambda: len(subscriber.on(topic + "outcomes")) >= 2, 15, "outcomes")
            outcomes = subscriber.on(topic + "outcomes")
            for known, _, _ in station.readings:
                ends = [o["outcome"] for o in outcomes if o["reading"] == known]
                self.assertEqual(ends, ["discarded"], outcomes)
            self.assertIn({"reading", "station", "time", "model", "colour", "values"},
                          [set(p) for p in subscriber.on(topic + "readings")])
            self.assertEqual(subscriber.on(topic + "status")[-1], "online")
        for station in stations.values():
            self.assertEqual(station.quit(), 0)
        for topic_name in stations:
            wait_for(lambda: subscriber.on("kelvara/%s/status" % topic_name)[-1] == "offline",
                     10, "offline after Quit")

    def test_every_reading_arrives_after_an_outage_and_a_restart_meanwhile(self):
        broker = self.broker()
        subscriber = self.subscribe(broker)
        station = self.station("one")
        station.start("--broker", broker.url, "--station", "press-1")
        station.measure()
        wait_for(lambda: subscriber.on("kelvara/press-1/readings"), 15, "the first reading")
        broker.stop()
        stopped = time.monotonic()
        station.measure()
        station.measure()
        self.assertEqual(station.quit(), 0)
        # Started again while the broker is down: the broker is remembered.
        station.start()
        station.measure()
        time.sleep(max(0.0, 20 - (time.monotonic() - stopped)))
        broker.start()
        station.measure()
        self.assertPublished(subscriber, "kelvara/press-1/readings", station, timeout=60)
        for run in (1, 2):
            told = station.notes("Plant publishing cannot connect", run)
            self.assertTrue(told, "the outage should be told")
            self.assertEqual(len(told), len(set(told)), "each cause once: %s" % told)

    def test_tls_and_a_login_publish_and_each_broker_that_cannot_be_used_is_told_once(self):
        authority = make_authority(self.folder, "ca")
        make_authority(self.folder, "other")
        certificate, key = make_server_certificate(self.folder)
        broker = self.broker(tls=(authority, certificate, key), users={"press": "s3cret",
                                                                       "plant": "collect"})
        subscriber = self.subscribe(broker, user=("plant", "collect"))
        right, wrong = (os.path.join(self.folder, name) for name in ("right", "wrong"))
        for path, password in ((right, "s3cret\n"), (wrong, "guess\n")):
            with open(path, "w") as file:
                file.write(password)
        tls = "mqtts://localhost:%d" % broker.tls_port
        closed = "mqtt://127.0.0.1:%d" % free_port()
        cases = [
            ("good", [tls, authority, right], None),
            ("address", [closed, authority, right],
             "no answer from %s (Connection refused)" % closed),
            ("login", [tls, authority, wrong],
             "the broker refused the login: not authorised (check the user name and password)"),
            ("authority", [tls, os.path.join(self.folder, "other.crt"), right],
             "TLS: certificate verify failed"),
            # The certificate names localhost, not the address the station was given.
            ("name", ["mqtts://127.0.0.1:%d" % broker.tls_port, authority, right],
             "TLS: host name verification failed"),
        ]
        for name, (url, ca, password_file), cause in cases:
            with self.subTest(name):
                station = self.station(name)
                station.start("--broker", url, "--broker-ca", ca, "--broker-user", "press",
                              "--broker-password-file", password_file, "--station", name,
                              "--verbose")
                for _ in range(3):
                    station.measure()  # on the journal's and the window's time as ever
                if cause is None:
                    self.assertPublished(subscriber, "kelvara/good/readings", station)
                else:
                    self.assertToldOnce(station, cause)
                self.assertEqual(station.notes("s3cret") + station.notes("guess"), [])
                self.assertEqual(station.quit(), 0)
        self.assertEqual(subscriber.on("kelvara/login/readings"), [])

    def test_a_broker_that_requires_a_certificate_admits_only_a_station_it_trusts(self):
        authority = make_authority(self.folder, "ca")
        make_authority(self.folder, "other")
        certificate, key = make_server_certificate(self.folder)
        broker = self.broker(tls=(authority, certificate, key), require_certificate=True)
        subscriber = self.subscribe(broker)
        station_certificate, station_key = make_client_certificate(self.folder, "station")
        stranger_certificate, stranger_key = make_client_certificate(self.folder, "stranger",
                                                                     "other")
        # The station's key as a careless copy leaves it: readable by everyone.
        exposed_key = shutil.copy(station_key, os.path.join(self.folder, "exposed.key"))
        os.chmod(exposed_key, 0o644)
        # The station's key under a passphrase, which the program never asks for.
        encrypted_key = os.path.join(self.folder, "encrypted.key")
        subprocess.run(["openssl", "pkey", "-in", station_key, "-aes256", "-passout",
                        "pass:secret", "-out", encrypted_key], check=True, capture_output=True)
        os.chmod(encrypted_key, 0o600)
        missing = os.path.join(self.folder, "missing.key")
        # (station, --broker-ca, --broker-cert, --broker-key, environment, the cause of not
        # connecting)
        cases = [
            ("certified", authority, station_certificate, station_key, None, None),
            # The system's authorities, which OpenSSL takes from SSL_CERT_FILE here.
            ("system", None, station_certificate, exposed_key, {"SSL_CERT_FILE": authority},
             None),
            ("uncertified", authority, None, None, None,
             "TLS: the broker requires a client certificate (--broker-cert and --broker-key)"),
            ("stranger", authority, stranger_certificate, stranger_key, None,
             "TLS: the broker does not trust the authority that signed the client certificate"),
            ("mismatched", authority, station_certificate, stranger_key, None,
             "TLS: the client certificate %s and the key %s do not belong together"
             % (station_certificate, stranger_key)),
            ("encrypted", authority, station_certificate, encrypted_key, None,
             "TLS: the client key %s cannot be loaded: it must be a PEM private key without a "
             "passphrase" % encrypted_key),
            ("missing", authority, station_certificate, missing, None,
             "the client key %s cannot be read (No such file or directory)" % missing),
        ]
        for name, ca, certificate_file, key_file, environment, cause in cases:
            with self.subTest(name):
                arguments = ["--broker", "mqtts://localhost:%d" % broker.tls_port, "--station",
                             name, "--verbose"]
                if ca:
                    arguments += ["--broker-ca", ca]
                if certificate_file:
                    arguments += ["--broker-cert", certificate_file, "--broker-key", key_file]
                station = self.station(name, environment=environment)
                station.start(*arguments)
                station.measure()
                if cause is None:
                    self.assertPublished(subscriber, "kelvara/%s/readings" % name, station)
                else:
                    self.assertToldOnce(station, cause)
                self.assertEqual(
                    station.notes("can be read by other users"),
                    ["kelvara.plant: Plant publishing: the key file %s can be read by other "
                     "users (mode 0644): keep it to its owner with chmod 600." % exposed_key]
                    if key_file == exposed_key else [])
                self.assertEqual(station.quit(), 0)
        for name, *_, cause in cases:
            if cause:
                self.assertEqual(subscriber.on("kelvara/%s/status" % name), [], name)
        # The broker saw each refusal for what it was.
        self.assertIn("peer did not return a certificate", broker.log())

    def test_a_topic_root_of_the_plants_own_and_what_waited_under_the_one_before(self):
        """Readings are published under --topic-root, which is remembered; what waited on
        the disk when the root changed goes out under the topic it was made for, first."""
        broker = self.broker()
        subscriber = self.subscribe(broker, topic="#")
        station = self.station("one")
        station.start("--broker", broker.url, "--station", "press-1")
        station.measure()
        wait_for(lambda: subscriber.on("kelvara/press-1/outcomes"), 15, "the first outcome")
        broker.stop()
        station.measure()  # waits for the broker under kelvara/
        self.assertEqual(station.quit(), 0)
        root = "plant/site-1/area 2/line-3"
        station.start("--topic-root", root)
        station.measure()
        broker.start()
        station.measure()
        self.assertEqual(station.quit(), 0)
        station.start()  # the root is remembered
        station.measure()
        before, after = station.readings[:2], station.readings[2:]
        for topic_root, readings in (("kelvara", before), (root, after)):
            topic = topic_root + "/press-1/"
            self.assertPublished(subscriber, topic + "readings", station, timeout=60,
                                 readings=readings)
            ids = {known for known, _, _ in readings}
            wait_for(lambda: {o["reading"] for o in subscriber.on(topic + "outcomes")} == ids,
                     30, "the outcomes on " + topic)
            self.assertEqual({p["reading"] for p in subscriber.on(topic + "readings")}, ids)
        wait_for(lambda: subscriber.on(root + "/press-1/status")[-1:] == ["online"], 15,
                 "online under the new root")
        # The reading that waited under the old root reached the broker before any under
        # the new one.
        arrived = subscriber.arrived()
        waited = before[1][0]
        first_new = min(i for i, (topic, _) in enumerate(arrived) if topic.startswith(root))
        self.assertIn(("kelvara/press-1/readings", waited),
                      [(topic, json.loads(payload)["reading"]) for topic, payload
                       in arrived[:first_new] if payload.startswith("{")])
        self.assertEqual(station.quit(), 0)
        wait_for(lambda: subscriber.on(root + "/press-1/status")[-1] == "offline", 10,
                 "offline after Quit")

    def test_a_station_without_a_spreadsheet_journals_and_publishes_every_reading(self):
        broker = self.broker()
        subscriber = self.subscribe(broker)
        station = self.station("one")
        station.start("--broker", broker.url, "--station", "press-1", "--spreadsheet", "off",
                      spreadsheet=False)
        for _ in range(50):
            station.measure(reset=False)
        self.assertPublished(subscriber, "kelvara/press-1/readings", station)
        self.assertEqual(len(station.received()), 50)
        self.assertEqual([row for row in station.journal() if row[4] != "received"], [])
        self.assertEqual(station.window.message_boxes(), [])
        self.assertEqual(station.quit(), 0)  # nothing waits: Quit asks nothing
        # Remembered: the next start without the option takes readings the same way.
        station.start(spreadsheet=False)
        station.measure(reset=False)
        self.assertEqual(len(station.received()), 51)
        self.assertEqual(station.quit(), 0)

    def test_two_kelvaras_of_one_computer_publish_as_stations_of_their_own(self):
        """Two instruments on one computer, a Kelvara with a profile each: the station of
        one is refused to the other, which journals its readings apart and publishes none,
        while the first goes on publishing every reading; then two stations side by side;
        then one killed, whose station and profile the next start takes over."""
        broker = self.broker()
        subscriber = self.subscribe(broker)
        home = os.path.join(self.folder, "computer")
        first = self.station("first", home=home, profile="com1")
        second = self.station("second", "Macbeth RD-918", home=home, profile="com2")
        off = ("--spreadsheet", "off")
        first.start("--broker", broker.url, "--station", "press", *off, spreadsheet=False)
        second.start("--broker", broker.url, "--station", "press", *off, spreadsheet=False,
                     told=True)
        self.assertTrue(second.notes('another Kelvara on this computer publishes as station '
                                     '"press": start this one with --station and another name'))
        for _ in range(2):
            first.measure(reset=False)
            second.measure(reset=False)
        self.assertPublished(subscriber, "kelvara/press/readings", first)
        published = {p["reading"] for p in subscriber.on("kelvara/press/readings")}
        self.assertEqual([i for i, _, _ in second.readings if i in published], [],
                         "the refused Kelvara publishes nothing")
        self.assertEqual([len(first.received()), len(second.received())], [2, 2])

        # Another station, remembered with the profile's broker: both publish.
        self.assertEqual(second.quit(), 0)
        second.readings.clear()
        second.start("--station", "press-2", spreadsheet=False)
        second.measure(reset=False)
        self.assertPublished(subscriber, "kelvara/press-2/readings", second)

        # A Kelvara killed leaves its locks behind; its next start takes them over.
        first.window.process.kill()
        first.window.process.wait(10)
        first.close()
        first.start("--broker", broker.url, "--station", "press", *off, spreadsheet=False)
        first.measure(reset=False)
        self.assertPublished(subscriber, "kelvara/press/readings", first)
        self.assertEqual(first.notes("another Kelvara"), [])

        # A second Kelvara of a profile already running is told so, and ends.
        errors = os.path.join(self.folder, "third.txt")
        with open(errors, "wb") as output:
            third = StationWindow(self.processes, [PROGRAM, "--profile", "com1"],
                                  first.environment, error_output=output).launch()
            third.dismiss(wait_for(third.message_boxes, 20, "the profile's box")[0])
            self.assertEqual(third.process.wait(10), 1)
        with open(errors, encoding="utf-8") as told:
            self.assertIn('Kelvara is already running with the profile "com1"', told.read())
        self.assertEqual(first.quit(), 0)
        self.assertEqual(second.quit(), 0)

    def test_a_station_without_a_window_publishes_every_reading_and_stops_losing_none(self):
        """kelvara --no-window with no display at all, as a service runs it: readings from
        the instrument reach the broker; SIGTERM in the middle of a burst ends it cleanly,
        and every reading it took is in its journal and reaches the broker, the last of
        them once it runs again."""
        broker = self.broker()
        subscriber = self.subscribe(broker)
        home = os.path.join(self.folder, "service")
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700)
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        environment.update(XDG_CONFIG_HOME=os.path.join(home, "config"),
                           XDG_DATA_HOME=os.path.join(home, "data"), XDG_RUNTIME_DIR=runtime)
        instrument = Simulator(self.processes, SIMULATOR, "Macbeth RD-918", seed=11)
        command = [PROGRAM, "--no-window", "--model", "Macbeth RD-918", "--com1",
                   instrument.port, "--broker", broker.url, "--station", "press-s"]
        errors = os.path.join(home, "errors.txt")

        def said():
            with open(errors, encoding="utf-8") as file:
                return file.read()

        def run():
            opened = said().count("reading Macbeth RD-918 on") if os.path.exists(errors) else 0
            with open(errors, "ab") as output:
                service = self.processes.start(command, env=environment, stderr=output)
            wait_for(lambda: said().count("reading Macbeth RD-918 on") > opened, 20,
                     "the station to open its port")
            return service

        def journal():
            rows = read_journal(os.path.join(home, "data", "Kelvara", "journal"))
            return [reading_id(row) for row in rows if row[4] == "received"]

        service = run()
        for _ in range(3):
            instrument.measure()
        wait_for(lambda: len(journal()) == 3, 20, "three readings in the journal")
        topic = "kelvara/press-s/readings"
        wait_for(lambda: len(subscriber.on(topic)) >= 3, 20, "three readings on the broker")
        for _ in range(30):
            instrument.measure()
        service.send_signal(signal.SIGTERM)
        self.assertEqual(service.wait(30), 0, said())
        # It read what the instrument had sent before it closed the port.
        taken = journal()
        self.assertEqual(len(taken), 33)
        self.assertEqual(len(set(taken)), len(taken))
        # What the broker had not taken waits in the outbox for the next run.
        service = run()
        wait_for(lambda: set(taken) <= {p["reading"] for p in subscriber.on(topic)}, 30,
                 "every reading taken on the broker")
        service.send_signal(signal.SIGTERM)
        self.assertEqual(service.wait(30), 0)
        self.assertIn("kelvara.station: stopped", said())

    def test_an_option_that_cannot_be_used_ends_the_program_with_its_reason(self):
        # A runtime folder of its own, so that Qt has nothing to say about it: the error line
        # is all the program writes.
        runtime = os.path.join(self.folder, "runtime")
        os.mkdir(runtime, 0o700)
        environment = dict(os.environ, XDG_CONFIG_HOME=self.folder, XDG_RUNTIME_DIR=runtime)
        pair = "--broker-cert and --broker-key go together: give both, or neither"
        long_root = "plant/" + "x" * 123
        for arguments, why in (
                (["--broker", "broker:1883"], "'broker:1883' is no broker address: write "
                 "mqtt://host:1883, mqtts://host:8883 or none"),
                (["--broker", "mqtt://host:99999"], "'mqtt://host:99999' is no broker address: "
                 "the port must be a number from 1 to 65535"),
                (["--topic-root", "plant/+/line"], "--topic-root: 'plant/+/line' is no topic "
                 "root: '+' and '#' are wildcards, which no topic may hold"),
                (["--topic-root", "plant/#"], "--topic-root: 'plant/#' is no topic root: '+' "
                 "and '#' are wildcards, which no topic may hold"),
                (["--topic-root", "plant//line"], "--topic-root: 'plant//line' is no topic "
                 "root: it has an empty level (two '/' in a row)"),
                (["--topic-root", "/plant"], "--topic-root: '/plant' is no topic root: it may "
                 "not begin or end with '/'"),
                (["--topic-root", "$SYS/plant"], "--topic-root: '$SYS/plant' is no topic root: "
                 "topics beginning with '$' are the broker's own"),
                (["--topic-root", "plant\tline"], "--topic-root: 'plant?line' is no topic root: "
                 "it holds a control character"),
                (["--topic-root", long_root], "--topic-root: '%s' is no topic root: it is "
                 "longer than 128 characters" % long_root),
                (["--broker-cert", "station.crt"], pair),
                (["--broker-key", "station.key"], pair),
                (["--broker-cert", "station.crt", "--broker-key", ""], pair),
        ):
            with self.subTest(arguments=arguments):
                answer = subprocess.run([PROGRAM, *arguments], capture_output=True, text=True,
                                        env=environment)
                self.assertEqual(answer.returncode, 1)
                self.assertEqual(answer.stderr, "kelvara: %s\n" % why)
                self.assertFalse(os.path.exists(os.path.join(self.folder, "Kelvara")),
                                 "nothing is saved")


def main():
    global PROGRAM, SIMULATOR
    PROGRAM, SIMULATOR = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)


if __name__ == "__main__":
    main()
