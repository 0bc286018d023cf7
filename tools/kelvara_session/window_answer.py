"""How promptly a window answers while something else goes on: the window manager's ping
(which a program answers from its event loop), sent one after the other by the
benchmarks' pinger for as long as a `with` block runs."""
import subprocess
import time


class WindowAnswers:
    """with WindowAnswers(pinger, window_id) as answers: ... then answers.longest (ms),
    answers.p99 (ms), answers.count and answers.unanswered (no answer within 10 s)."""

    # A program whose window does nothing but answer pings (the benchmarks'
    # bench_idle_window). Where it is set, each measurement also pings such a window for the
    # same span, as `beside`: what the display server and the busy machine cost any program.
    idle_window = None

    def __init__(self, pinger, window_id):
        self.pinger = pinger
        self.window_id = window_id
        self.longest = self.p99 = 0.0
        self.count = self.unanswered = 0
        self.beside = None
        self._process = self._idle = None

    def __enter__(self):
        if self.idle_window:
            self._idle = subprocess.Popen([self.idle_window], stdout=subprocess.PIPE, text=True)
            self.beside = WindowAnswers(self.pinger, self._idle.stdout.readline().strip())
            self.beside._start()
        self._start()
        time.sleep(0.3)  # the first pings are on their way
        return self

    def __exit__(self, *failure):
        self._finish()
        if self._idle:
            self.beside._finish()
            self._idle.kill()
            self._idle.wait()
        return False

    def _start(self):
        self._process = subprocess.Popen([self.pinger, self.window_id, "600"],
                                         stdout=subprocess.PIPE, text=True)

    def _finish(self):
        self._process.terminate()
        figures = self._process.communicate(timeout=30)[0].split()
        if len(figures) == 4:
            self.count, self.unanswered = int(figures[0]), int(figures[3])
            self.longest, self.p99 = float(figures[1]), float(figures[2])

    def __str__(self):
        return "longest %.1f ms, p99 %.1f ms, %d pings, %d unanswered" % (
            self.longest, self.p99, self.count, self.unanswered)
