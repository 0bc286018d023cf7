#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The test server's stand-in for Excel's windows and workbooks, when KELVARA_TEST_SHEET
// names a file. Each workbook has a main window of its own, as Excel 2013 and later show
// them (window class XLMAIN, titled "<name> - Test Spreadsheet"), with the grid inside
// (XLDESK, then EXCEL7), its cells and its cell cursor. One workbook is the active one. A
// value goes into the cell it was asked for; Return, Tab, Right and Left posted to a grid
// move that workbook's cursor as Excel's do. The spreadsheet opens with one workbook, Book1.
//
// After every change, and on a timer after calls, the file holds each workbook (open or
// closed) with its full name, cursor and cells, which one is active, and every event with
// its time, so that a test in another process can read it:
//   active Book2
//   workbook Book1 open C:\press\run.xlsx
//   cursor Book1 A2
//   cell Book1 A1 NUMBER 1.45
//   event 1234 put Book1 A1 NUMBER 1.45
//
// The test plays the operator with files of the same name and an ending appended: while
// ".busy" exists, the spreadsheet rejects every call (RPC_E_CALL_REJECTED); while ".editing"
// exists, a cell is being edited: "Ready" is False and other calls are answered VBA_E_IGNORE;
// while ".dialog" exists, a modal dialog disables every window; while ".late" exists, a
// posted key moves its cursor only kLateKey after it arrived (keys still move in order).
// A file ".command" holds one thing the operator does with workbooks; the spreadsheet does
// it and removes the file: "new" (a new workbook, BookN, never saved), "open <full name>"
// (a workbook of that file, named by its last part), "activate <name>" (that workbook to
// the front, as a click on it or Ctrl+Tab does), "close <name>" (closed, as Excel closes
// it: its objects are disconnected, and the workbook in front before it comes to the
// front). Names have no spaces.
namespace test_spreadsheet {

// How late a key moves the cursor while ".late" exists.
constexpr DWORD kLateKey = 1500;

// Whether the spreadsheet is in use (KELVARA_TEST_SHEET is set); opens its first workbook
// on the first call.
bool open();
// Takes the keys posted to the grids so far, and moves the cursors of late keys that are
// due. Excel, in a process of its own, takes the keys posted to it before a call made after
// them; this server may live in the caller's process and be called at once, so each call
// catches up first.
void catchUp();
// Whether calls are rejected now; each rejection is an event.
bool busy();
// Whether a cell is being edited now.
bool editing();
// Whether the operator closes the spreadsheet (a file with ".quit" appended exists).
bool closing();
// Notes a call the server received ("invoke Range.Value ..."), once the window is open.
void noteCall(const std::string& call);

// The workbooks, by a number that stays theirs (from 1), in the order they were opened.
std::vector<int> openWorkbooks();
// The active workbook; 0 while none is open.
int activeWorkbook();
bool isOpen(int workbook);
std::string nameOf(int workbook);
std::string fullNameOf(int workbook);
// The workbook's main window (its "Hwnd", and Excel's while it is active).
HWND windowOf(int workbook);
// A cell's row and column, from 0.
struct CellPlace {
    int row = 0;
    int column = 0;
};
// Where the workbook's cell cursor stands.
CellPlace cursorOf(int workbook);
// "$B$3".
std::string addressOf(int row, int column);
// Writes into a cell of the workbook: a number, or a text.
void putNumber(int workbook, CellPlace cell, double number);
void putText(int workbook, CellPlace cell, const std::string& text);

} // namespace test_spreadsheet
