"""The plant's MQTT broker for the tests: Debian's mosquitto on free loopback ports, with
persistence, optionally with TLS from a certificate authority made at test time and a
password; and a subscriber that keeps every message it gets."""
import getpass
import json
import os
import socket
import subprocess
import threading

import paho.mqtt.client as mqtt

from .processes import wait_for


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _openssl(*args, folder):
    subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)


def make_authority(folder, name):
    """A certificate authority of its own in `folder` (NAME.crt, NAME.key); returns the
    path of its certificate."""
    _openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
             "/CN=Kelvara test authority " + name, "-keyout", name + ".key", "-out",
             name + ".crt", folder=folder)
    return os.path.join(folder, name + ".crt")


def make_server_certificate(folder, authority="ca"):
    """A certificate for the name localhost (not for its address) signed by the authority;
    returns the paths of the certificate and its key."""
    with open(os.path.join(folder, "san.ext"), "w") as extensions:
        extensions.write("subjectAltName=DNS:localhost\n")
    _openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout",
             "server.key", "-out", "server.csr", folder=folder)
    _openssl("x509", "-req", "-in", "server.csr", "-CA", authority + ".crt", "-CAkey",
             authority + ".key", "-CAcreateserial", "-days", "2", "-extfile", "san.ext",
             "-out", "server.crt", folder=folder)
    return os.path.join(folder, "server.crt"), os.path.join(folder, "server.key")


def make_client_certificate(folder, name, authority="ca"):
    """A certificate for a station (NAME.crt, its key NAME.key, readable by its owner
    alone) signed by the authority, for TLS client authentication; returns both paths."""
    with open(os.path.join(folder, "client.ext"), "w") as extensions:
        extensions.write("extendedKeyUsage=clientAuth\n")
    _openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + name, "-keyout",
             name + ".key", "-out", name + ".csr", folder=folder)
    _openssl("x509", "-req", "-in", name + ".csr", "-CA", authority + ".crt", "-CAkey",
             authority + ".key", "-CAcreateserial", "-days", "2", "-extfile", "client.ext",
             "-out", name + ".crt", folder=folder)
    key = os.path.join(folder, name + ".key")
    os.chmod(key, 0o600)
    return os.path.join(folder, name + ".crt"), key


class Broker:
    """mosquitto with persistence and its log in `folder`, on a plain listener (`port`)
    and, with `tls` (a certificate authority's, the server's certificate and key), a TLS
    one (`tls_port`), which with `require_certificate` admits only clients with a
    certificate that authority signed. With `users` ({name: password}) every client must
    log in."""

    def __init__(self, processes, folder, tls=None, users=None, require_certificate=False):
        self._processes = processes
        self._folder = folder
        self._child = None
        self.port = free_port()
        self.tls_port = free_port() if tls else None
        self._log = os.path.join(folder, "mosquitto.log")
        config = ["persistence true", "persistence_location %s/" % folder,
                  "log_dest file " + self._log, "user " + getpass.getuser(),
                  "listener %d 127.0.0.1" % self.port]
        if tls:
            config += ["listener %d 127.0.0.1" % self.tls_port, "cafile " + tls[0],
                       "certfile " + tls[1], "keyfile " + tls[2]]
            if require_certificate:
                config.append("require_certificate true")
        if users:
            passwords = os.path.join(folder, "passwords")
            open(passwords, "w").close()
            for name, password in users.items():
                subprocess.run(["mosquitto_passwd", "-b", passwords, name, password],
                               check=True, capture_output=True)
            config += ["allow_anonymous false", "password_file " + passwords]
        else:
            config.append("allow_anonymous true")
        self._config = os.path.join(folder, "mosquitto.conf")
        with open(self._config, "w") as file:
            file.write("\n".join(config) + "\n")

    @property
    def url(self):
        return "mqtt://127.0.0.1:%d" % self.port

    def start(self):
        self._child = self._processes.start(["mosquitto", "-c", self._config])
        wait_for(self._listening, 10, "mosquitto to listen")
        return self

    def _listening(self):
        with socket.socket() as probe:
            return probe.connect_ex(("127.0.0.1", self.port)) == 0

    def log(self):
        """What the broker has logged so far (its errors, warnings and notices)."""
        try:
            with open(self._log, encoding="utf-8", errors="replace") as file:
                return file.read()
        except FileNotFoundError:
            return ""

    def stop(self):
        """Ends the broker as a shutdown does: it saves what it keeps first."""
        self._processes.end(self._child)
        self._child = None


class Subscriber:
    """A persistent QoS 1 subscription to `topic` (kelvara/#): what is published while it
    is away (the broker restarting) is kept for it by the broker."""

    def __init__(self, broker, name="plant-test-subscriber", user=None, topic="kelvara/#"):
        self.messages = []  # (topic, payload text)
        self._lock = threading.Lock()
        self._client = mqtt.Client(client_id=name, clean_session=False)
        if user:
            self._client.username_pw_set(*user)
        self._client.reconnect_delay_set(1, 2)
        self._client.on_connect = lambda client, *_: client.subscribe(topic, qos=1)
        self._client.on_message = self._keep
        self._client.connect("127.0.0.1", broker.port, keepalive=10)
        self._client.loop_start()

    def _keep(self, client, userdata, message):
        with self._lock:
            self.messages.append((message.topic, message.payload.decode("utf-8")))

    def arrived(self):
        """Every (topic, payload text) so far, in the order they came."""
        with self._lock:
            return list(self.messages)

    def on(self, topic):
        """The payloads of a topic so far, as JSON where they are JSON."""
        with self._lock:
            payloads = [payload for name, payload in self.messages if name == topic]
        return [json.loads(p) if p.startswith("{") else p for p in payloads]

    def close(self):
        self._client.loop_stop()
        self._client.disconnect()
