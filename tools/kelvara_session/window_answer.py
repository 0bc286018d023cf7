"""How promptly a window answers while something else goes on: the window manager's ping
(which a program answers from its event loop), sent one after the other by the
benchmarks' pinger for as long as a `with` block runs."""
import subprocess
import time


class WindowAnswers:
    """with WindowAnswers(pinger, window_id) as answers: ... then answers.longest (ms),
    answers.p99 (ms), answers.count and answers.unanswered (no answer within 10 s)."""

    def __init__(self, pinger, window_id):
        self.pinger = pinger
        self.window_id = window_id
        self.longest = self.p99 = 0.0
        self.count = self.unanswered = 0
        self._process = None

    def __enter__(self):
        self._process = subprocess.Popen([self.pinger, self.window_id, "600"],
                                         stdout=subprocess.PIPE, text=True)
        time.sleep(0.3)  # its first pings are on their way
        return self

    def __exit__(self, *failure):
        self._process.terminate()
        figures = self._process.communicate(timeout=30)[0].split()
        if len(figures) == 4:
            self.count, self.unanswered = int(figures[0]), int(figures[3])
            self.longest, self.p99 = float(figures[1]), float(figures[2])
        return False

    def __str__(self):
        return "longest %.1f ms, p99 %.1f ms, %d pings, %d unanswered" % (
            self.longest, self.p99, self.count, self.unanswered)
