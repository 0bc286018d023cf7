"""The situations in which a window that waits for the office or the disk stops answering,
played through the real window into Calc with the window pinged all along (see
window_answer): the office launching, the office stopped for 3 s with three readings on
their way, fifty readings in one burst while another process writes and syncs a large
file, and Quit with a reading on its way (the office stopped meanwhile). Each returns the
answers, whether every reading landed once with the cursor after it, and the cells as
last read."""
import contextlib
import os
import signal
import subprocess
import tempfile
import time

from .processes import wait_for
from .session import Session, address, change_instrument, opened, wait_for_cells
from .window_answer import WindowAnswers


def rows(readings, first_row=0):
    return {address(column, first_row + index): text
            for index, texts in enumerate(readings) for column, text in enumerate(texts)}


@contextlib.contextmanager
def office_stopped(session):
    """The office's processes stopped, as a long recalculation or a swapping machine would
    hold them, for as long as the block runs."""
    pids = session.office.pids()
    for pid in pids:
        os.kill(pid, signal.SIGSTOP)
    try:
        yield
    finally:
        for pid in pids:
            os.kill(pid, signal.SIGCONT)


def open_while_pinged(kelvara, simulator, pinger):
    """A session whose launch of the office was pinged; the session and those answers."""
    launch = []

    def answers(window):
        launch.append(WindowAnswers(pinger, window.id))
        return launch[0]

    return opened(Session(kelvara, simulator), while_launching=answers), launch[0]


def _start(session, model="Macbeth RD-918"):
    session.office.reset()
    change_instrument(session, model)


def office_stops(session, pinger):
    _start(session)
    with WindowAnswers(pinger, session.window.id) as answers:
        with office_stopped(session):
            readings = [session.instrument.measure() for _ in range(3)]
            time.sleep(3)
        ok, cells = wait_for_cells(session, rows(readings), "A4")
    return answers, ok, cells


def burst_with_busy_disk(session, pinger, count=50):
    _start(session)
    with tempfile.TemporaryDirectory(dir=session.folder) as folder:
        # A process group of its own, so that its dd ends with it.
        writer = subprocess.Popen(
            ["sh", "-c", "while :; do dd if=/dev/zero of=%s/big bs=1M count=256 conv=fsync "
             "status=none; done" % folder], start_new_session=True)
        try:
            with WindowAnswers(pinger, session.window.id) as answers:
                readings = [session.instrument.measure() for _ in range(count)]
                ok, cells = wait_for_cells(session, rows(readings), "A%d" % (count + 1),
                                           timeout=120)
        finally:
            os.killpg(writer.pid, signal.SIGKILL)
            writer.wait()
    return answers, ok, cells


def quit_with_reading_on_its_way(session, pinger):
    """Ends the session's Kelvara. Also whether it waited for the reading, and its exit
    status."""
    _start(session)
    window = session.window
    with office_stopped(session):
        # Pinged until Quit has been clicked, while Kelvara waits: a window that has gone
        # answers no ping.
        with WindowAnswers(pinger, window.id) as answers:
            reading = session.instrument.measure()
            time.sleep(0.5)
            window.click("Quit")
            time.sleep(1)
        waited = window.alive()
    wait_for(lambda: not window.alive(), 30, "Kelvara to end once the reading is in")
    ok, cells = wait_for_cells(session, rows([reading]), "A2")
    return answers, ok and waited, cells, window.process.poll()
