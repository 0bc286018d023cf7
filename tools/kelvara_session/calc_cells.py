"""Looks into a LibreOffice Calc that listens on a UNO pipe; for tests of the delivery.

Usage: PYTHONPATH=tools python3 -m kelvara_session.calc_cells PIPE COMMAND [ARG]
  cells RANGE  one line per cell of RANGE (e.g. A1:D3) of the first sheet of the
               spreadsheet in front: "A1 NUMBER 1.235", "B1 TEXT =1+1", "C1 EMPTY",
               "D1 FORMULA =1+1"
  text CELL    the text the cell shows (a number as the office's locale writes it)
  cursor       the address of the selected cell of the spreadsheet in front
  shown        "visible" or "hidden": the window of the spreadsheet in front
  editing      "editing" while a cell of the spreadsheet in front is being edited, else
               "ready"
  hide         hides the window of the spreadsheet in front
  reset        empties the first sheet, shows it and puts the cell cursor on A1
  new          opens a second, empty spreadsheet in front of the first
  save-as PATH saves the spreadsheet in front as PATH, which it then stands for
  other-to-front
               brings another open spreadsheet in front of the one in front
  type KEY...  presses and releases keys in the document in front through the office's
               own toolkit: a letter or digit, "Return", "Escape", "ctrl+1"
  close-front  closes the document in front without saving
  documents    the number of documents open in the office
  close        closes every document without saving; the office keeps running
  quit         closes every document without saving, then ends the office

Needs python3-uno, which works with Debian's /usr/bin/python3 only.
"""
import os
import signal
import sys
import threading
import time

import uno
import unohelper
# Imports uno first, which makes com.sun.star importable.
from .office import connect
from .processes import wait_for
from com.sun.star.awt import XCallback  # noqa: E402
from com.sun.star.beans import PropertyValue  # noqa: E402
from com.sun.star.connection import NoConnectException  # noqa: E402
from com.sun.star.lang import DisposedException  # noqa: E402


def reach(pipe):
    try:
        return connect(pipe, attempts=100)
    except NoConnectException:
        raise SystemExit("nothing listens on pipe " + pipe)


def open_documents(desktop):
    components = desktop.getComponents().createEnumeration()
    documents = []
    while components.hasMoreElements():
        documents.append(components.nextElement())
    return documents


def is_spreadsheet(document):
    return document is not None and document.supportsService(
        "com.sun.star.sheet.SpreadsheetDocument")


def spreadsheet(desktop):
    for _ in range(30):
        document = desktop.getCurrentComponent()
        if is_spreadsheet(document):
            return document
        time.sleep(0.1)
    # The document in front was closed and no other has come in front yet: bring the
    # first spreadsheet that is open there, as a click on its window would.
    for document in open_documents(desktop):
        if is_spreadsheet(document):
            document.getCurrentController().getFrame().activate()
            return document
    raise SystemExit("no spreadsheet document in front")


def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(ord("A") + rest) + name
    return name


def print_cells(document, range_name):
    cells = document.Sheets.getByIndex(0).getCellRangeByName(range_name)
    address = cells.RangeAddress
    kinds = {"EMPTY": "EMPTY", "VALUE": "NUMBER", "TEXT": "TEXT", "FORMULA": "FORMULA"}
    for row in range(address.EndRow - address.StartRow + 1):
        for column in range(address.EndColumn - address.StartColumn + 1):
            cell = cells.getCellByPosition(column, row)
            name = column_name(address.StartColumn + column) + str(address.StartRow + row + 1)
            kind = kinds[cell.Type.value]
            if kind == "NUMBER":
                print(name, kind, repr(cell.getValue()))
            elif kind == "EMPTY":
                print(name, kind)
            else:
                print(name, kind, cell.getFormula() if kind == "FORMULA" else cell.getString())


def editing(context, document):
    """Whether a cell of the spreadsheet in front is being edited: the office disables its
    Clone Formatting brush meanwhile, and says so to a listener as it is added."""
    import unohelper
    from com.sun.star.frame import XStatusListener
    from com.sun.star.util import URL

    class State(unohelper.Base, XStatusListener):
        enabled = None

        def statusChanged(self, event):
            self.enabled = event.IsEnabled

        def disposing(self, source):
            pass

    command = URL()
    command.Complete = ".uno:FormatPaintbrush"
    transformer = context.ServiceManager.createInstanceWithContext(
        "com.sun.star.util.URLTransformer", context)
    _, command = transformer.parseStrict(command)
    dispatch = document.getCurrentController().getFrame().queryDispatch(command, "", 0)
    if dispatch is None:
        return False
    state = State()
    dispatch.addStatusListener(state, command)
    dispatch.removeStatusListener(state, command)
    return state.enabled is False


def go_to(context, frame, address):
    dispatcher = context.ServiceManager.createInstanceWithContext(
        "com.sun.star.frame.DispatchHelper", context)
    target = PropertyValue()
    target.Name = "ToPoint"
    target.Value = address
    # The dispatch moves the cursor like the operator would; selecting a one-cell range
    # instead would keep Enter and Tab inside that range.
    dispatcher.executeDispatch(frame, ".uno:GoToCell", "", 0, (target,))


def reset(context, document):
    controller = document.getCurrentController()
    sheet = document.Sheets.getByIndex(0)
    sheet.getCellRangeByName("A1:Z200").clearContents(0xFFFF)
    controller.setActiveSheet(sheet)
    controller.getFrame().activate()
    go_to(context, controller.getFrame(), "$A$1")


def type_keys(context, document, keys):
    from com.sun.star.awt import Key, KeyEvent, KeyModifier
    toolkit = context.ServiceManager.createInstanceWithContext("com.sun.star.awt.Toolkit",
                                                               context)
    window = document.getCurrentController().getFrame().getComponentWindow()
    named = {"Return": (Key.RETURN, "\r"), "Escape": (Key.ESCAPE, "\x1b")}
    for key in keys:
        event = KeyEvent()
        event.Source = window
        event.Modifiers = 0
        if key.startswith("ctrl+"):
            event.Modifiers = KeyModifier.MOD1
            key = key[len("ctrl+"):]
        if key in named:
            event.KeyCode, event.KeyChar = named[key]
        elif key.isdigit():
            event.KeyCode, event.KeyChar = Key.NUM0 + int(key), key
        else:
            event.KeyCode, event.KeyChar = Key.A + ord(key.lower()) - ord("a"), key
        toolkit.keyPress(event)
        toolkit.keyRelease(event)
        time.sleep(0.05)


def in_front(desktop, document):
    """Returns once `document` is the office's current one, as readings find it."""
    wait_for(lambda: desktop.getCurrentComponent() == document, 5,
             "the document to come to the front", 0.05)


class _MainThreadCall(unohelper.Base, XCallback):
    def __init__(self, function):
        self.function = function
        self.done = threading.Event()
        self.result = self.error = None

    def notify(self, _data):
        try:
            self.result = self.function()
        except Exception as error:  # handed to the waiting caller
            self.error = error
        finally:
            self.done.set()


def on_main_thread(context, function):
    """What `function` returns, called back by the office's main thread. UNO carries the
    office calls that `function` makes to that thread, which waits for its answer; called
    directly, they run on the thread of the bridge, where the GTK3 interface deadlocks now
    and then building a document's window."""
    call = _MainThreadCall(function)
    context.ServiceManager.createInstanceWithContext(
        "com.sun.star.awt.AsyncCallback", context).addCallback(call, None)
    if not call.done.wait(30):
        raise SystemExit("the office's main thread did not call back")
    if call.error is not None:
        raise call.error
    return call.result


def bring_other_to_front(desktop, front):
    for document in open_documents(desktop):
        if is_spreadsheet(document) and document != front:
            document.getCurrentController().getFrame().activate()
            in_front(desktop, document)
            return
    raise SystemExit("no other spreadsheet document is open")


def close_documents(desktop):
    for document in open_documents(desktop):
        document.close(True)


def quit_office(desktop):
    close_documents(desktop)
    try:
        desktop.terminate()
    except DisposedException:
        pass  # the office went away while answering


def main():
    signal.alarm(60)  # never hang a test run
    pipe, command = sys.argv[1], sys.argv[2]
    context = reach(pipe)
    desktop = context.ServiceManager.createInstanceWithContext(
        "com.sun.star.frame.Desktop", context)
    if command == "quit":
        quit_office(desktop)
        return
    if command == "close":
        close_documents(desktop)
        return
    if command == "documents":
        print(len(open_documents(desktop)))
        return
    if command == "new":
        in_front(desktop, on_main_thread(context, lambda: desktop.loadComponentFromURL(
            "private:factory/scalc", "_blank", 0, ())))
        return
    document = spreadsheet(desktop)
    if command == "cells":
        print_cells(document, sys.argv[3])
    elif command == "text":
        print(document.Sheets.getByIndex(0).getCellRangeByName(sys.argv[3]).getString())
    elif command == "cursor":
        print(document.getCurrentController().getSelection().AbsoluteName)
    elif command == "shown":
        window = document.getCurrentController().getFrame().getContainerWindow()
        print("visible" if window.isVisible() else "hidden")
    elif command == "editing":
        print("editing" if editing(context, document) else "ready")
    elif command == "hide":
        document.getCurrentController().getFrame().getContainerWindow().setVisible(False)
    elif command == "reset":
        reset(context, document)
    elif command == "type":
        type_keys(context, document, sys.argv[3:])
    elif command == "close-front":
        document.close(True)
    elif command == "save-as":
        document.storeAsURL(uno.systemPathToFileUrl(sys.argv[3]), ())
    elif command == "other-to-front":
        bring_other_to_front(desktop, document)
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main()
    # Python-UNO now and then crashes while the interpreter tears down its bridge, after
    # the answer was printed: end without the teardown.
    sys.stdout.flush()
    os._exit(0)
