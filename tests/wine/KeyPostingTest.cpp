// Keys posted to the window in front, read back from that window's message queue.
#include "delivery/WindowSystem.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace kelvara {
namespace {

// A plain top-level window of the test's own, brought to the front.
class FrontWindow {
public:
    // The constructor leaves `handle_` null if the window can't be made; the test's first
    // assertion also compares it with the window really in front.
    FrontWindow() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = ::DefWindowProcA;
        windowClass.hInstance = ::GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KelvaraKeyTarget";
        ::RegisterClassA(&windowClass);
        handle_ = ::CreateWindowA("KelvaraKeyTarget", "key target", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                  100, nullptr, nullptr, windowClass.hInstance, nullptr);
        ::ShowWindow(handle_, SW_SHOW);
        ::SetForegroundWindow(handle_);
    }
    ~FrontWindow() { ::DestroyWindow(handle_); }
    HWND handle() const { return handle_; }

private:
    HWND handle_ = nullptr;
};

// Keys go to whichever window is in front, so the test stops at once if its own window isn't
// there.
TEST(KeyPosting, EachKeyIsAKeyDownAndAKeyUpWithTheScanCodeOfEnter) {
    FrontWindow window;
    ASSERT_EQ(::GetForegroundWindow(), window.handle());
    auto windows = makeWindowSystem();
    const struct {
        NavigationKey key;
        WPARAM virtualKey;
    } cases[] = {{NavigationKey::Return, VK_RETURN},
                 {NavigationKey::Tab, VK_TAB},
                 {NavigationKey::Right, VK_RIGHT},
                 {NavigationKey::Left, VK_LEFT}};
    for (const auto& c : cases) {
        windows->postKey(c.key);
        MSG down{}, up{};
        // PeekMessage doesn't wait, so both messages must be queued by the time postKey returns.
        // PM_REMOVE takes the first one out, or the second read would find it again.
        ASSERT_TRUE(::PeekMessageA(&down, window.handle(), WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
        ASSERT_TRUE(::PeekMessageA(&up, window.handle(), WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
        EXPECT_EQ(down.message, static_cast<UINT>(WM_KEYDOWN));
        EXPECT_EQ(down.wParam, c.virtualKey);
        // The low word is the repeat count, 1, and bits 16 to 23 hold the scan code, 0x1C, for all
        // four keys.
        EXPECT_EQ(static_cast<DWORD>(down.lParam), 0x001C0001u);
        EXPECT_EQ(up.message, static_cast<UINT>(WM_KEYUP));
        EXPECT_EQ(up.wParam, c.virtualKey);
        // The same value with bits 30 and 31 set: the key was down before and is now being
        // released.
        EXPECT_EQ(static_cast<DWORD>(up.lParam), 0xC01C0001u);
    }
}

} // namespace
} // namespace kelvara
