"""Child processes that a session starts and must end again, each by its own id."""
import os
import signal
import subprocess
import time


class Processes:
    """Starts programs and ends them, last started first, when the session closes."""

    def __init__(self):
        self._children = []

    def start(self, args, **options):
        options.setdefault("stdin", subprocess.DEVNULL)
        options.setdefault("stdout", subprocess.DEVNULL)
        options.setdefault("stderr", subprocess.DEVNULL)
        child = subprocess.Popen(args, **options)
        self._children.append(child)
        return child

    def end(self, child, grace=3.0):
        """Asks the child to end, then insists; no-op for one that has ended."""
        if child.poll() is None:
            child.terminate()
            try:
                child.wait(grace)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()
        for stream in (child.stdin, child.stdout, child.stderr):
            if stream:
                stream.close()
        if child in self._children:
            self._children.remove(child)

    def end_all(self):
        for child in reversed(list(self._children)):
            self.end(child)


def end_pid(pid, grace=5.0):
    """Ends a process that is not our child (the office that Kelvara launched)."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return
        time.sleep(0.1)
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def wait_for(condition, timeout, what, interval=0.1):
    """Polls `condition` until it returns something true; fails naming `what`."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise TimeoutError("timed out waiting for " + what)
        time.sleep(interval)
