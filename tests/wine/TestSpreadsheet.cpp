#include "TestSpreadsheet.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <map>
#include <sstream>
#include <utility>

namespace test_spreadsheet {
namespace {

const char kWindowClass[] = "KelvaraTestSpreadsheet";
constexpr int kColumns = 12;
constexpr int kRows = 200; // the window shows the first ones
constexpr int kCellWidth = 72;
constexpr int kCellHeight = 20;

struct Cell {
    std::string kind; // "NUMBER" or "TEXT"
    std::string text;
};

struct Sheet {
    std::string file;
    HWND window = nullptr;
    std::map<std::pair<int, int>, Cell> cells; // by (row, column)
    int row = 0;
    int column = 0;
    int tabStart = -1; // the column where a run of Tabs began; Return goes back to it
    std::string events;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

Sheet& sheet() {
    static Sheet instance;
    return instance;
}

std::string address(int row, int column) {
    return std::string(1, static_cast<char>('A' + column)) + std::to_string(row + 1);
}

void note(const std::string& event) {
    Sheet& s = sheet();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - s.started)
                        .count();
    s.events += "event " + std::to_string(ms) + " " + event + "\n";
}

// Rewritten whole after each change and renamed into place, so that a reader never sees
// half of it.
void save() {
    Sheet& s = sheet();
    std::string text = "cursor " + address(s.row, s.column) + "\n";
    for (const auto& [place, cell] : s.cells)
        text +=
            "cell " + address(place.first, place.second) + " " + cell.kind + " " + cell.text + "\n";
    text += s.events;
    const std::string temporary = s.file + ".new";
    if (FILE* out = std::fopen(temporary.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
        ::MoveFileExA(temporary.c_str(), s.file.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    if (s.window)
        ::InvalidateRect(s.window, nullptr, TRUE);
}

void put(const std::string& kind, const std::string& text) {
    Sheet& s = sheet();
    s.cells[{s.row, s.column}] = {kind, text};
    note("put " + address(s.row, s.column) + " " + kind + " " + text);
    save();
}

void press(WPARAM key) {
    Sheet& s = sheet();
    const char* name = nullptr;
    switch (key) {
    case VK_RETURN:
        name = "Return";
        s.row = s.row + 1 < kRows ? s.row + 1 : s.row;
        if (s.tabStart >= 0)
            s.column = s.tabStart;
        s.tabStart = -1;
        break;
    case VK_TAB:
        name = "Tab";
        if (s.tabStart < 0)
            s.tabStart = s.column;
        s.column = s.column + 1 < kColumns ? s.column + 1 : s.column;
        break;
    case VK_RIGHT:
        name = "Right";
        s.column = s.column + 1 < kColumns ? s.column + 1 : s.column;
        s.tabStart = -1;
        break;
    case VK_LEFT:
        name = "Left";
        s.column = s.column > 0 ? s.column - 1 : 0;
        s.tabStart = -1;
        break;
    default:
        return;
    }
    note(std::string("key ") + name);
    save();
}

void paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window, &paint);
    const Sheet& s = sheet();
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            RECT box = {column * kCellWidth, row * kCellHeight, (column + 1) * kCellWidth,
                        (row + 1) * kCellHeight};
            ::FrameRect(dc, &box,
                        static_cast<HBRUSH>(::GetStockObject(
                            row == s.row && column == s.column ? BLACK_BRUSH : GRAY_BRUSH)));
            const auto cell = s.cells.find({row, column});
            if (cell != s.cells.end()) {
                const std::string& text = cell->second.text;
                ::TextOutA(dc, box.left + 3, box.top + 2, text.c_str(),
                           static_cast<int>(text.size()));
            }
        }
    }
    ::EndPaint(window, &paint);
}

bool exists(const std::string& ending) {
    const std::string& file = sheet().file;
    return !file.empty() &&
           ::GetFileAttributesA((file + ending).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A modal dialog disables its owner for as long as it is open.
void followDialog(HWND window) {
    const bool open = exists(".dialog");
    if (open == !::IsWindowEnabled(window))
        return;
    ::EnableWindow(window, open ? FALSE : TRUE);
    note(open ? "dialog opened" : "dialog closed");
    save();
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_TIMER:
        followDialog(window);
        return 0;
    case WM_KEYDOWN:
        press(w);
        return 0;
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_CLOSE:
        return 0; // stays for the whole test
    }
    return ::DefWindowProcA(window, message, w, l);
}

void createWindow() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassA(&windowClass);
    RECT frame = {0, 0, kColumns * kCellWidth, kRows * kCellHeight};
    ::AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    Sheet& s = sheet();
    s.window = ::CreateWindowA(kWindowClass, "Test Spreadsheet", WS_OVERLAPPEDWINDOW, 100, 300,
                               frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
    ::ShowWindow(s.window, SW_SHOW);
    ::SetForegroundWindow(s.window);
    ::SetTimer(s.window, 1, 50, nullptr);
}

} // namespace

bool open() {
    Sheet& s = sheet();
    if (s.file.empty()) {
        const char* file = std::getenv("KELVARA_TEST_SHEET");
        if (!file || !*file)
            return false;
        s.file = file;
    }
    if (!s.window) {
        createWindow();
        // The decimal mark of the user's locale, which Excel would read value texts with.
        char mark[8] = "";
        ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, mark, sizeof mark);
        note(std::string("decimal mark ") + mark);
        save();
    }
    return true;
}

void takePostedKeys() {
    Sheet& s = sheet();
    MSG message;
    while (s.window && ::PeekMessageA(&message, s.window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        ::DispatchMessageA(&message);
}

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

HWND window() {
    return sheet().window;
}

bool closing() {
    return exists(".quit");
}

void noteCall(const std::string& call) {
    if (sheet().window)
        note("call " + call);
}

void putNumber(double number) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(15);
    text << number;
    put("NUMBER", text.str());
}

void putText(const std::string& text) {
    put("TEXT", text);
}

} // namespace test_spreadsheet
