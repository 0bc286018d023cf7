// Keys and the bell on Windows: key messages posted to the foreground window.
#include "delivery/WindowSystem.h"

#include <windows.h>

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

class Win32WindowSystem : public WindowSystem {
public:
    FrontWindow windowInFront() override {
        const HWND front = ::GetForegroundWindow();
        if (!front) {
            return FrontWindow::Unknown;
        }
        DWORD process = 0;
        ::GetWindowThreadProcessId(front, &process);
        return process == ::GetCurrentProcessId() ? FrontWindow::Own : FrontWindow::Other;
    }

    void postKey(NavigationKey key) override {
        const HWND target = ::GetForegroundWindow();
        ::PostMessageA(target, WM_KEYDOWN, virtualKeyOf(key), kKeyDown);
        ::PostMessageA(target, WM_KEYUP, virtualKeyOf(key), kKeyUp);
    }

    void beep() override { ::MessageBeep(0xFFFFFFFF); }
};

} // namespace

std::unique_ptr<WindowSystem> makeWindowSystem() {
    return std::make_unique<Win32WindowSystem>();
}

} // namespace kelvara
