// The window in front and the bell on Windows.
#include "delivery/WindowSystem.h"

#include <windows.h>

namespace kelvara {

namespace {

class Win32WindowSystem : public WindowSystem {
public:
    FrontWindow windowInFront() override {
        const HWND front = ::GetForegroundWindow();
        // Windows has no foreground window at moments, for instance while activation passes from
        // one window to another.
        if (!front) {
            return FrontWindow::Unknown;
        }
        DWORD process = 0;
        ::GetWindowThreadProcessId(front, &process);
        // Comparing processes, not window handles, makes every window of this program count as
        // Own, its dialogs included.
        return process == ::GetCurrentProcessId() ? FrontWindow::Own : FrontWindow::Other;
    }

    void beep() override { ::MessageBeep(0xFFFFFFFF); }
};

} // namespace

std::unique_ptr<WindowSystem> makeWindowSystem() {
    return std::make_unique<Win32WindowSystem>();
}

} // namespace kelvara
