// Keys for Excel on Windows: key messages posted to the grid window of the reading's
// workbook, and its cursor read back through automation.
#include "delivery/excel/ExcelWindow_com.h"

#include "delivery/OleError.h"
#include "delivery/excel/ExcelCursor.h"

#include <windows.h>

#include <cstdint>

namespace kelvara {

namespace {

// Repeat count 1 and the scan code of Enter (0x1C) for every key; the key-up message
// also has the previous-state and transition bits set.
constexpr LPARAM kKeyDown = 0x001C0001;
constexpr LPARAM kKeyUp = static_cast<LPARAM>(0xC01C0001u);

WPARAM virtualKeyOf(NavigationKey key) {
    switch (key) {
    case NavigationKey::Return:
        return VK_RETURN;
    case NavigationKey::Tab:
        return VK_TAB;
    case NavigationKey::Right:
        return VK_RIGHT;
    case NavigationKey::Left:
        return VK_LEFT;
    }
    return 0;
}

// The window that a "Hwnd" names; `whose` says whose it is in the failure.
HWND windowNamedBy(const PropertyValue& hwnd, const std::string& whose) {
    // Window handles are 32-bit values, sign-extended in 64-bit processes.
    const bool inRange = hwnd.number && *hwnd.number >= INT32_MIN && *hwnd.number <= INT32_MAX;
    const HWND window = inRange ? reinterpret_cast<HWND>(static_cast<std::intptr_t>(
                                      static_cast<std::int32_t>(*hwnd.number)))
                                : nullptr;
    if (!window || !::IsWindow(window)) {
        throw EOleError(ResultCode::kNoObject, whose + " cannot be found (\"Hwnd\" is \"" +
                                                   hwnd.text +
                                                   "\"), so the reading's keys have nowhere to go");
    }
    return window;
}

HWND mainWindowOf(AutomationObject& application) {
    return windowNamedBy(application.getValue("Hwnd"), "Excel's window");
}

// The grid inside a main window of Excel's: XLDESK, then EXCEL7 captioned `caption`
// (any caption for null).
HWND gridIn(HWND main, const char* caption) {
    const HWND desk = ::FindWindowExA(main, nullptr, "XLDESK", nullptr);
    return desk ? ::FindWindowExA(desk, nullptr, "EXCEL7", caption) : nullptr;
}

// The grid of the workbook's window: inside the window that the workbook's window names
// where it has a main window of its own, else the one captioned as it in Excel's main
// window (Excel before 2013 has one main window, with a child per workbook window).
HWND workbookGrid(AutomationObject& application, AutomationObject& workbookWindow) {
    std::string whose = "the reading's workbook";
    HWND grid = nullptr;
    try {
        grid = gridIn(
            windowNamedBy(workbookWindow.getValue("Hwnd"), "The window of the reading's workbook"),
            nullptr);
    } catch (const EOleError& error) {
        if (error.resultCode() != ResultCode::kUnknownName) {
            throw;
        }
        const std::string caption = workbookWindow.getValue("Caption").text;
        whose = "the workbook \"" + caption + "\"";
        grid = gridIn(mainWindowOf(application), caption.c_str());
    }
    if (!grid) {
        throw EOleError(ResultCode::kNoObject, "The grid of " + whose +
                                                   " cannot be found in Excel's windows, so the "
                                                   "reading's keys have nowhere to go");
    }
    return grid;
}

} // namespace

HWND ExcelWindow::mainWindow() {
    if (!main_ || !::IsWindow(main_)) {
        main_ = mainWindowOf(application_);
    }
    return main_;
}

HWND ExcelWindow::grid() {
    const AutomationHandle window = workbook_.targetWindow();
    if (!grid_ || !::IsWindow(grid_) || window.object() != gridOf_.object()) {
        grid_ = workbook_.throughWindow([this](AutomationObject& workbookWindow) {
            return workbookGrid(application_, workbookWindow);
        });
        gridOf_ = window;
    }
    return grid_;
}

SpreadsheetWindow::State ExcelWindow::state() {
    if (!::IsWindowEnabled(mainWindow())) {
        return State::DialogOpen;
    }
    const PropertyValue ready = application_.getValue("Ready");
    return ready.number && *ready.number != 0 ? State::Ready : State::NotReady;
}

CellPosition ExcelWindow::cursor() {
    const AutomationHandle cell = workbook_.throughWindow(
        [](AutomationObject& window) { return window.getProperty("ActiveCell"); });
    if (cell.isEmpty()) {
        throw EOleError(ResultCode::kNoObject,
                        "The reading's workbook shows no active cell in Excel (a chart sheet in "
                        "front?): bring a worksheet of it to the front");
    }
    const PropertyValue address = cell.object()->getValue("Address");
    const std::optional<CellPosition> position = cellOfAddress(address.text);
    if (!position) {
        throw EOleError(ResultCode::kTypeMismatch,
                        "Excel's active cell has an address that Kelvara cannot read: \"" +
                            address.text + "\"");
    }
    return *position;
}

// The press moves the cursor; once it is posted the key is on its way, whatever becomes of
// the release.
SpreadsheetWindow::Posted ExcelWindow::postKey(NavigationKey key) {
    const HWND target = grid();
    if (!::PostMessageA(target, WM_KEYDOWN, virtualKeyOf(key), kKeyDown)) {
        throw EOleError(ResultCode::kNoObject,
                        "The key could not be posted to Excel's window (error " +
                            std::to_string(::GetLastError()) + ")");
    }
    return ::PostMessageA(target, WM_KEYUP, virtualKeyOf(key), kKeyUp) ? Posted::PressAndRelease
                                                                       : Posted::PressOnly;
}

} // namespace kelvara
