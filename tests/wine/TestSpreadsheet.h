#pragma once

#include <windows.h>

#include <string>

// The test server's stand-in for Excel's own window, when KELVARA_TEST_SHEET names a file:
// a visible window with a grid and a cell cursor. A value goes into the cursor's cell;
// Return, Tab, Right and Left posted to the window move the cursor as Excel's do. After
// every change the file holds the grid, the cursor and every event with its time, so
// that a test in another process can read it. The test plays the operator with files of
// the same name and an ending appended: while ".busy" exists, the spreadsheet rejects
// every call (RPC_E_CALL_REJECTED); while ".editing" exists, a cell is being edited: "Ready"
// is False and other calls are answered VBA_E_IGNORE; while ".dialog" exists, a modal
// dialog disables the window.
namespace test_spreadsheet {

// Whether the spreadsheet is in use (KELVARA_TEST_SHEET is set); opens its window on the
// first call.
bool open();
// Takes the keys posted to the window so far. Excel, in a process of its own, takes the
// keys posted to it before a call made after them; this server lives in the caller's
// process and is called at once, so each call takes them first.
void takePostedKeys();
// Whether calls are rejected now; each rejection is an event.
bool busy();
// Whether a cell is being edited now.
bool editing();
// The spreadsheet's window, if it is open.
HWND window();
// Whether the operator closes the spreadsheet (a file with ".quit" appended exists).
bool closing();
// Notes a call the server received ("invoke Range.Value ..."), once the window is open.
void noteCall(const std::string& call);
// Writes into the cursor's cell: a number, or a text.
void putNumber(double number);
void putText(const std::string& text);

} // namespace test_spreadsheet
