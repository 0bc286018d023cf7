"""kelvara-sim on a pseudo-terminal of its own, measuring when told to."""
import queue
import subprocess
import threading

from .processes import wait_for


def instruments_option(instruments):
    """The simulator's option for an instruments file, if there is one."""
    return ["--instruments", instruments] if instruments else []


def model_names(program, instruments=None):
    """The models in the order of Kelvara's model list, as the simulator lists them
    ("4<TAB>X-Rite All" a line), with those of an instruments file after the built-in
    ones."""
    listed = subprocess.run([program, "--list", *instruments_option(instruments)],
                            capture_output=True, text=True, check=True)
    return [line.split("\t", 1)[1] for line in listed.stdout.splitlines()]


class Simulator:
    """The simulator in interactive mode: each measure() is one press of Enter. A model of
    an instruments file needs the file."""

    def __init__(self, processes, program, model, seed=1, instruments=None):
        self._child = processes.start(
            [program, "--model", model, "--seed", str(seed), *instruments_option(instruments)],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, text=True, bufsize=1)
        self._processes = processes
        self._readings = queue.Queue()
        self.port = None
        self.received = []
        threading.Thread(target=self._read, daemon=True).start()
        wait_for(lambda: self.port, 10, "the simulator's port")

    def _read(self):
        for line in self._child.stdout:
            line = line.rstrip("\n")
            if line.startswith("PORT "):
                self.port = line[5:]
            elif line.startswith("READING "):
                self._readings.put(line.split("\t")[1:])
            elif line.startswith("RECEIVED "):
                self.received.append(line[9:])

    def measure(self):
        """Sends one reading; returns the texts that should land in the cells."""
        self._child.stdin.write("\n")
        self._child.stdin.flush()
        return self._readings.get(timeout=10)

    def close(self):
        self._processes.end(self._child)
