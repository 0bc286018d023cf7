// Keys for Excel on Windows: key messages posted to Excel's own window.
#include "delivery/ExcelWindow_com.h"

#include "delivery/OleError.h"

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

HWND mainWindowOf(AutomationObject& application) {
    const PropertyValue hwnd = application.getValue("Hwnd");
    // Window handles are 32-bit values, sign-extended in 64-bit processes.
    const bool inRange = hwnd.number && *hwnd.number >= INT32_MIN && *hwnd.number <= INT32_MAX;
    const HWND window = inRange ? reinterpret_cast<HWND>(static_cast<std::intptr_t>(
                                      static_cast<std::int32_t>(*hwnd.number)))
                                : nullptr;
    if (!window || !::IsWindow(window)) {
        throw EOleError(ResultCode::kNoObject, "Excel's window cannot be found (\"Hwnd\" is \"" +
                                                   hwnd.text +
                                                   "\"), so the reading's keys have nowhere to go");
    }
    return window;
}

// The window of the workbook grid, which takes the keys; the main window while Excel
// shows no workbook.
HWND keyWindowIn(HWND main) {
    const HWND desk = ::FindWindowExA(main, nullptr, "XLDESK", nullptr);
    const HWND grid = desk ? ::FindWindowExA(desk, nullptr, "EXCEL7", nullptr) : nullptr;
    return grid ? grid : main;
}

} // namespace

SpreadsheetWindow::State ExcelWindow::state() {
    if (!::IsWindowEnabled(mainWindowOf(application_))) {
        return State::DialogOpen;
    }
    const PropertyValue ready = application_.getValue("Ready");
    return ready.number && *ready.number != 0 ? State::Ready : State::NotReady;
}

void ExcelWindow::postKey(NavigationKey key) {
    const HWND target = keyWindowIn(mainWindowOf(application_));
    if (!::PostMessageA(target, WM_KEYDOWN, virtualKeyOf(key), kKeyDown) ||
        !::PostMessageA(target, WM_KEYUP, virtualKeyOf(key), kKeyUp)) {
        throw EOleError(ResultCode::kNoObject,
                        "The key could not be posted to Excel's window (error " +
                            std::to_string(::GetLastError()) + ")");
    }
}

} // namespace kelvara
