/*
 * Simulates a spreadsheet program with real windows, driven by keys, by calls from the COM objects
 * and by files a test puts beside the sheet file. One Spreadsheet instance holds all state, and
 * workbooks are known outside by a number counted from 1. open must come first: it takes the sheet
 * file's name from the environment, makes the control window and opens Book1. From then on a 50 ms
 * timer follows the test's files and moves late keys, so the thread that called open has to pump
 * messages. Changes are noted as events and written out by save.
 */
#include "TestSpreadsheet.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <utility>

namespace test_spreadsheet {
namespace {

// Excel's own window classes, which the program looks for.
const char kMainClass[] = "XLMAIN";
// The windows nest: main holds desk, desk holds grid, and the grid takes the keys.
const char kDeskClass[] = "XLDESK";
const char kGridClass[] = "EXCEL7";
const char kControlClass[] = "KelvaraTestSpreadsheetControl";
// A worksheet's size since Excel 2007; the window shows its first cells.
constexpr int kColumns = 16384;
constexpr int kRows = 1048576;
// Only this part is painted; the cursor may go beyond it, up to the full size above.
constexpr int kShownColumns = 12;
constexpr int kShownRows = 24;
constexpr int kCellWidth = 72;
constexpr int kCellHeight = 20;

struct Cell {
    std::string kind; // "NUMBER" or "TEXT"
    std::string text;
};

struct Workbook {
    std::string name;
    std::string fullName;
    // A closed workbook stays in the list with its name and cells, so the numbers of the others
    // don't shift.
    bool open = true;
    HWND main = nullptr;
    HWND grid = nullptr;
    // The map's order puts the cells in the file row by row.
    std::map<std::pair<int, int>, Cell> cells; // by (row, column)
    // The cursor, counted from 0: row 0, column 0 is A1.
    int row = 0;
    int column = 0;
    int tabStart = -1; // the column where a run of Tabs began; Return goes back to it
};

// A key that moves its cursor later than it arrived.
struct LateKey {
    int workbook;
    WPARAM key;
    std::chrono::steady_clock::time_point due;
};

struct Spreadsheet {
    // Empty until open has read it. The test's files have this name with an ending added.
    std::string file;
    HWND control = nullptr;          // owns the timer that follows the operator's files
    std::vector<Workbook> workbooks; // every workbook opened, by number - 1
    std::vector<int> frontOrder;     // the open workbooks, the active one last
    // In order of arrival, with due times that never decrease, so looking at the front is enough.
    std::deque<LateKey> lateKeys;
    std::string events;
    bool unsaved = false; // events noted since the file was last written
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

Spreadsheet& spreadsheet() {
    static Spreadsheet instance;
    return instance;
}

// Gives null for 0 and for numbers not in use, but not for closed workbooks; callers check `open`
// where it matters. The pointer goes into a vector, so it mustn't be kept across openWorkbook,
// which may move the elements.
Workbook* workbookNumbered(int number) {
    Spreadsheet& s = spreadsheet();
    return number >= 1 && number <= static_cast<int>(s.workbooks.size())
               ? &s.workbooks[static_cast<std::size_t>(number - 1)]
               : nullptr;
}

// Skips closed workbooks, so a name used again finds the one that is open now. Returns 0 if there
// is none.
int workbookNamed(const std::string& name) {
    Spreadsheet& s = spreadsheet();
    for (std::size_t i = 0; i < s.workbooks.size(); ++i)
        if (s.workbooks[i].open && s.workbooks[i].name == name)
            return static_cast<int>(i + 1);
    return 0;
}

// The module of this code: the DLL's or the program's, whose window classes these are.
HINSTANCE thisModule() {
    // Finds the module through the address of a function in it, as the main program's handle would
    // be the wrong one inside a DLL. The reference count is left alone, so nothing has to be
    // freed.
    HMODULE module = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCSTR>(&spreadsheet), &module);
    return module;
}

// Letters count from 1 with no zero, hence the "- 1" in each step. Column 27 starts with rest 28:
// 27 % 26 is 1, which gives B, then rest is 27 / 26 = 1, which gives A, so the name is "AB".
// Column 25 gives "Z" and stops.
std::string columnName(int column) {
    std::string letters;
    for (int rest = column + 1; rest > 0; rest = (rest - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
    return letters;
}

std::string cellName(int row, int column) {
    return columnName(column) + std::to_string(row + 1);
}

// Adds the event in memory only, stamped with the milliseconds since the state was created. It
// reaches the file with the next save, which the caller makes or the timer does.
void note(const std::string& event) {
    Spreadsheet& s = spreadsheet();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - s.started)
                        .count();
    s.events += "event " + std::to_string(ms) + " " + event + "\n";
    s.unsaved = true;
}

// Rewritten whole after each change and renamed into place, so that a reader never sees
// half of it.
void save() {
    Spreadsheet& s = spreadsheet();
    std::string text;
    // With no workbook open there is no "active" line at all.
    if (!s.frontOrder.empty())
        text +=
            "active " + s.workbooks[static_cast<std::size_t>(s.frontOrder.back() - 1)].name + "\n";
    // Closed workbooks are written too, so a test can still read their cells after closing them.
    for (const Workbook& book : s.workbooks) {
        text +=
            "workbook " + book.name + (book.open ? " open " : " closed ") + book.fullName + "\n";
        text += "cursor " + book.name + " " + cellName(book.row, book.column) + "\n";
        for (const auto& [place, cell] : book.cells)
            text += "cell " + book.name + " " + cellName(place.first, place.second) + " " +
                    cell.kind + " " + cell.text + "\n";
    }
    text += s.events;
    s.unsaved = false;
    const std::string temporary = s.file + ".new";
    if (FILE* out = std::fopen(temporary.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
        ::MoveFileExA(temporary.c_str(), s.file.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    // Repaints the grids, since a save follows each change of cell or cursor. A closed workbook
    // has no grid left.
    for (const Workbook& book : s.workbooks)
        if (book.grid)
            ::InvalidateRect(book.grid, nullptr, TRUE);
}

void put(int number, CellPlace place, const std::string& kind, const std::string& text) {
    Workbook* book = workbookNumbered(number);
    if (!book || !book->open)
        return;
    book->cells[{place.row, place.column}] = {kind, text};
    note("put " + book->name + " " + cellName(place.row, place.column) + " " + kind + " " + text);
    save();
}

// Moves the cursor as a key would, keeping it within the sheet. An unknown key returns before the
// note, so it leaves neither an event nor a write.
void press(int number, WPARAM key) {
    Workbook* book = workbookNumbered(number);
    if (!book || !book->open)
        return;
    Workbook& b = *book;
    const char* name = nullptr;
    switch (key) {
    case VK_RETURN:
        name = "Return";
        b.row = b.row + 1 < kRows ? b.row + 1 : b.row;
        // Goes back to where the run of Tabs began: from column 1 two Tabs lead to column 3, and
        // Return then lands in column 1 of the next row.
        if (b.tabStart >= 0)
            b.column = b.tabStart;
        b.tabStart = -1;
        break;
    case VK_TAB:
        name = "Tab";
        // Only the first Tab of a run sets the start; later ones keep it.
        if (b.tabStart < 0)
            b.tabStart = b.column;
        b.column = b.column + 1 < kColumns ? b.column + 1 : b.column;
        break;
    case VK_RIGHT:
        name = "Right";
        b.column = b.column + 1 < kColumns ? b.column + 1 : b.column;
        // An arrow ends the run, so the next Return stays in its column.
        b.tabStart = -1;
        break;
    case VK_LEFT:
        name = "Left";
        b.column = b.column > 0 ? b.column - 1 : 0;
        b.tabStart = -1;
        break;
    default:
        return;
    }
    note("key " + b.name + " " + name);
    save();
}

// Tells whether the test has put down a file with this ending. Before open the name is empty and
// the answer is false, so that a file called just ".busy" doesn't count.
bool exists(const std::string& ending) {
    const std::string& file = spreadsheet().file;
    return !file.empty() &&
           ::GetFileAttributesA((file + ending).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Names keys for the note about late ones, which is also written for keys that press then ignores.
const char* keyName(WPARAM key) {
    switch (key) {
    case VK_RETURN:
        return "Return";
    case VK_TAB:
        return "Tab";
    case VK_RIGHT:
        return "Right";
    case VK_LEFT:
        return "Left";
    }
    return "other";
}

// A key arrives at a workbook's grid. While keys are late, or late ones still wait, it moves
// the cursor after them.
void arrive(int number, WPARAM key) {
    Spreadsheet& s = spreadsheet();
    const bool late = exists(".late");
    // Moves the cursor at once only if nothing is waiting; otherwise this key would overtake
    // earlier ones.
    if (!late && s.lateKeys.empty()) {
        press(number, key);
        return;
    }
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(late ? kLateKey : 0);
    // Keeps the order when the delay has ended but keys still wait: if the last one is due in 300
    // ms, a key with no delay of its own is due in 300 ms too.
    if (!s.lateKeys.empty())
        due = std::max(due, s.lateKeys.back().due);
    s.lateKeys.push_back({number, key, due});
    if (const Workbook* book = workbookNumbered(number))
        note("late key " + book->name + " " + keyName(key));
    save();
}

void moveLateKeys() {
    Spreadsheet& s = spreadsheet();
    while (!s.lateKeys.empty() && s.lateKeys.front().due <= std::chrono::steady_clock::now()) {
        // Copied and taken out before press, so the queue no longer holds the key when the state
        // is saved.
        const LateKey key = s.lateKeys.front();
        s.lateKeys.pop_front();
        press(key.workbook, key.key);
    }
}

void paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window, &paint);
    // The user data is 0 until openWorkbook sets it, which gives no workbook and an empty picture.
    // BeginPaint and EndPaint run even so, or Windows would keep sending WM_PAINT.
    const Workbook* book =
        workbookNumbered(static_cast<int>(::GetWindowLongPtrA(window, GWLP_USERDATA)));
    for (int row = 0; book && row < kShownRows; ++row) {
        for (int column = 0; column < kShownColumns; ++column) {
            // Row 1, column 2 gives the box from (144, 20) to (216, 40).
            RECT box = {column * kCellWidth, row * kCellHeight, (column + 1) * kCellWidth,
                        (row + 1) * kCellHeight};
            ::FrameRect(
                dc, &box,
                static_cast<HBRUSH>(::GetStockObject(
                    row == book->row && column == book->column ? BLACK_BRUSH : GRAY_BRUSH)));
            const auto cell = book->cells.find({row, column});
            if (cell != book->cells.end()) {
                const std::string& text = cell->second.text;
                ::TextOutA(dc, box.left + 3, box.top + 2, text.c_str(),
                           static_cast<int>(text.size()));
            }
        }
    }
    ::EndPaint(window, &paint);
}

// Acts on the key-down only; the key-up falls through to the default, so a posted pair moves the
// cursor once. The window's user data says which workbook the key is for.
LRESULT CALLBACK gridProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_KEYDOWN:
        arrive(static_cast<int>(::GetWindowLongPtrA(window, GWLP_USERDATA)), w);
        return 0;
    case WM_PAINT:
        paint(window);
        return 0;
    }
    return ::DefWindowProcA(window, message, w, l);
}

LRESULT CALLBACK mainProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CLOSE)
        return 0; // the test closes workbooks through its command file
    return ::DefWindowProcA(window, message, w, l);
}

void bringToFront(const Workbook& book) {
    ::SetWindowPos(book.main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(book.main);
}

// Removes the number before adding it at the end, so each open workbook is in the list once. The
// number must be valid, as the result of workbookNumbered is used unchecked.
void activate(int number) {
    Spreadsheet& s = spreadsheet();
    s.frontOrder.erase(std::remove(s.frontOrder.begin(), s.frontOrder.end(), number),
                       s.frontOrder.end());
    s.frontOrder.push_back(number);
    bringToFront(*workbookNumbered(number));
}

void openWorkbook(const std::string& name, const std::string& fullName) {
    Spreadsheet& s = spreadsheet();
    Workbook book;
    book.name = name;
    book.fullName = fullName;
    // The place the workbook will take in the list, plus one. It holds only as long as nothing is
    // added before the push_back below.
    const int number = static_cast<int>(s.workbooks.size() + 1);
    // The cells need 12 * 72 = 864 by 24 * 20 = 480 pixels inside; AdjustWindowRect adds borders
    // and title. It moves left and top below zero, so the size is taken from differences.
    RECT frame = {0, 0, kShownColumns * kCellWidth, kShownRows * kCellHeight};
    ::AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    // Shifts each new window by 40 pixels, so the third one is at 180, 380 and doesn't cover the
    // first.
    const int offset = 40 * (number - 1);
    const HINSTANCE module = thisModule();
    book.main =
        ::CreateWindowA(kMainClass, (name + " - Test Spreadsheet").c_str(), WS_OVERLAPPEDWINDOW,
                        100 + offset, 300 + offset, frame.right - frame.left,
                        frame.bottom - frame.top, nullptr, nullptr, module, nullptr);
    const int width = kShownColumns * kCellWidth;
    const int height = kShownRows * kCellHeight;
    const HWND desk = ::CreateWindowA(kDeskClass, "", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                      book.main, nullptr, module, nullptr);
    book.grid = ::CreateWindowA(kGridClass, name.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, width,
                                height, desk, nullptr, module, nullptr);
    ::SetWindowLongPtrA(book.grid, GWLP_USERDATA, number);
    if (exists(".dialog"))
        ::EnableWindow(book.main, FALSE);
    ::ShowWindow(book.main, SW_SHOW);
    // Added once its window handles are set, since the list gets a copy. activate looks the
    // workbook up by number, so it has to come after.
    s.workbooks.push_back(book);
    activate(number);
    note("workbook " + name + " opened");
}

void closeWorkbook(int number) {
    Spreadsheet& s = spreadsheet();
    Workbook& book = *workbookNumbered(number);
    book.open = false;
    ::DestroyWindow(book.main);
    // Destroying the main window destroyed the desk and grid inside it. The handles are cleared so
    // that save doesn't repaint them and windowOf gives null.
    book.main = nullptr;
    book.grid = nullptr;
    s.frontOrder.erase(std::remove(s.frontOrder.begin(), s.frontOrder.end(), number),
                       s.frontOrder.end());
    // Drops the keys still waiting for this workbook; left in the queue, they would hold back keys
    // for the others.
    s.lateKeys.erase(std::remove_if(s.lateKeys.begin(), s.lateKeys.end(),
                                    [&](const LateKey& key) { return key.workbook == number; }),
                     s.lateKeys.end());
    note("workbook " + book.name + " closed");
    // The workbook that was active before this one comes to the front; it is already last in the
    // list.
    if (!s.frontOrder.empty())
        bringToFront(*workbookNumbered(s.frontOrder.back()));
}

// Does what the command file says, once, and removes it once what it did is saved: the
// test that wrote it reads the spreadsheet as soon as it has gone.
void followCommand() {
    const std::string file = spreadsheet().file + ".command";
    std::ifstream in(file);
    if (!in)
        return;
    std::string verb, argument;
    in >> verb;
    // Takes the rest of the line as one argument, so a path or name may contain spaces. It stays
    // empty for "new".
    std::getline(in >> std::ws, argument);
    // Closed here because Windows wouldn't delete the file below while this stream has it open.
    in.close();
    if (verb == "new") {
        // Counts closed workbooks too, so a name isn't given twice in a row of "new" commands:
        // after Book1 and Book2 the next is Book3, even if Book2 has been closed.
        openWorkbook("Book" + std::to_string(spreadsheet().workbooks.size() + 1),
                     "Book" + std::to_string(spreadsheet().workbooks.size() + 1));
    } else if (verb == "open" && !argument.empty()) {
        // The name is what follows the last slash or backslash: "dir\Sales.xlsx" gives
        // "Sales.xlsx". Without either, npos + 1 is 0 and the whole argument is the name.
        openWorkbook(argument.substr(argument.find_last_of("\\/") + 1), argument);
    } else if (verb == "activate" && workbookNamed(argument)) {
        activate(workbookNamed(argument));
        note("workbook " + argument + " activated");
    } else if (verb == "close" && workbookNamed(argument)) {
        closeWorkbook(workbookNamed(argument));
    } else {
        // Also reached when "activate" or "close" names no open workbook. The file is deleted all
        // the same, or the command would come back at each tick.
        note("command not understood: " + verb + " " + argument);
    }
    save();
    ::DeleteFileA(file.c_str());
}

// A modal dialog disables Excel's windows for as long as it is open.
void followDialog() {
    const bool open = exists(".dialog");
    bool changed = false;
    for (const Workbook& book : spreadsheet().workbooks) {
        // True when a window's state disagrees with the file: still enabled though the dialog is
        // open, or still disabled though it has gone. Only then is anything noted, so a tick
        // without a change writes nothing.
        if (book.open && open == !!::IsWindowEnabled(book.main)) {
            ::EnableWindow(book.main, open ? FALSE : TRUE);
            changed = true;
        }
    }
    if (changed) {
        note(open ? "dialog opened" : "dialog closed");
        save();
    }
}

// The timer's work, in a fixed order. A command is carried out before late keys move, so closing a
// workbook drops its keys even if they are due in the same tick.
LRESULT CALLBACK controlProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_TIMER) {
        followDialog();
        followCommand();
        moveLateKeys();
        // The calls noted since the last change, for a test that waits for them.
        if (spreadsheet().unsaved)
            save();
        return 0;
    }
    return ::DefWindowProcA(window, message, w, l);
}

void registerClass(const char* name, WNDPROC procedure) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = thisModule();
    windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = name;
    ::RegisterClassA(&windowClass);
}

// The window classes have to exist before the first window is made. The control window comes
// before the workbook, since noteCall takes its handle as the sign that the spreadsheet runs.
void start() {
    registerClass(kMainClass, mainProcedure);
    registerClass(kDeskClass, ::DefWindowProcA);
    registerClass(kGridClass, gridProcedure);
    registerClass(kControlClass, controlProcedure);
    Spreadsheet& s = spreadsheet();
    // A message-only window: it is never shown and exists to receive the timer.
    s.control = ::CreateWindowA(kControlClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                thisModule(), nullptr);
    ::SetTimer(s.control, 1, 50, nullptr);
    openWorkbook("Book1", "Book1");
    // The decimal mark of the user's locale, which Excel would read value texts with.
    char mark[8] = "";
    ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, mark, sizeof mark);
    note(std::string("decimal mark ") + mark);
    save();
}

} // namespace

// Returns false, and starts nothing, if the environment variable is missing or empty. Later calls
// find the control window and leave the running spreadsheet as it is.
bool open() {
    Spreadsheet& s = spreadsheet();
    if (s.file.empty()) {
        const char* file = std::getenv("KELVARA_TEST_SHEET");
        if (!file || !*file)
            return false;
        s.file = file;
    }
    if (!s.control)
        start();
    return true;
}

// Handles waiting key messages of this thread at once instead of leaving them to the message loop,
// then the late keys that are due. Other messages stay in the queue, so no timer tick, and thus no
// command, runs in the middle of a COM call.
void catchUp() {
    MSG message;
    while (spreadsheet().control &&
           ::PeekMessageA(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        ::DispatchMessageA(&message);
    moveLateKeys();
}

// Not just a question: each time it says yes, it notes a rejection and saves it, so it should be
// asked once for each call.
bool busy() {
    if (!exists(".busy"))
        return false;
    note("rejected");
    save();
    return true;
}

bool editing() {
    return exists(".editing");
}

bool closing() {
    return exists(".quit");
}

// Calls made before the spreadsheet runs are dropped here. The event isn't saved at once; the
// timer writes it at its next tick, which spares a file write for each call.
void noteCall(const std::string& call) {
    if (spreadsheet().control)
        note("call " + call);
}

// In the order they were opened, whichever is in front.
std::vector<int> openWorkbooks() {
    std::vector<int> open;
    const Spreadsheet& s = spreadsheet();
    for (std::size_t i = 0; i < s.workbooks.size(); ++i)
        if (s.workbooks[i].open)
            open.push_back(static_cast<int>(i + 1));
    return open;
}

// The last in the front order, or 0 if no workbook is open.
int activeWorkbook() {
    const Spreadsheet& s = spreadsheet();
    return s.frontOrder.empty() ? 0 : s.frontOrder.back();
}

bool isOpen(int workbook) {
    const Workbook* book = workbookNumbered(workbook);
    return book && book->open;
}

// Still answers for a closed workbook; only an unknown number gives an empty name.
std::string nameOf(int workbook) {
    const Workbook* book = workbookNumbered(workbook);
    return book ? book->name : std::string();
}

std::string fullNameOf(int workbook) {
    const Workbook* book = workbookNumbered(workbook);
    return book ? book->fullName : std::string();
}

HWND windowOf(int workbook) {
    const Workbook* book = workbookNumbered(workbook);
    return book ? book->main : nullptr;
}

// An unknown number gives a default CellPlace instead of an error.
CellPlace cursorOf(int workbook) {
    const Workbook* book = workbookNumbered(workbook);
    return book ? CellPlace{book->row, book->column} : CellPlace{};
}

// Takes a place counted from 0 and writes it in absolute form: row 4, column 27 is "$AB$5".
std::string addressOf(int row, int column) {
    return "$" + columnName(column) + "$" + std::to_string(row + 1);
}

// Writes the number with a decimal point in any locale, so a test compares the same text
// everywhere: 1234.5 is stored as "1234.5".
void putNumber(int workbook, CellPlace cell, double number) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(15);
    text << number;
    put(workbook, cell, "NUMBER", text.str());
}

// The text is kept as it comes, without being read as a number: "12" put here stays a TEXT cell.
void putText(int workbook, CellPlace cell, const std::string& text) {
    put(workbook, cell, "TEXT", text);
}

} // namespace test_spreadsheet
