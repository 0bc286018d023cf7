// Keys for Excel: posted to the grid inside Excel's main window, whichever window is in
// front, read back from the windows' message queues; and when Excel is ready for them.
#include "delivery/ExcelWindow_com.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <map>

namespace kelvara {
namespace {

HWND makeWindow(const char* windowClass, HWND parent) {
    WNDCLASSA description{};
    description.lpfnWndProc = ::DefWindowProcA;
    description.hInstance = ::GetModuleHandleA(nullptr);
    description.lpszClassName = windowClass;
    ::RegisterClassA(&description);
    const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
    const HWND window = ::CreateWindowA(windowClass, windowClass, style, 0, 0, 200, 100, parent,
                                        nullptr, description.hInstance, nullptr);
    ::ShowWindow(window, SW_SHOW);
    return window;
}

// Excel's windows as Excel nests them, with another program's window in front.
struct ExcelWindows {
    HWND main = makeWindow("XLMAIN", nullptr);
    HWND desk = makeWindow("XLDESK", main);
    HWND grid = makeWindow("EXCEL7", desk);
    HWND other = makeWindow("OtherProgram", nullptr);

    ExcelWindows() { ::SetForegroundWindow(other); }
    ~ExcelWindows() {
        ::DestroyWindow(other);
        ::DestroyWindow(main);
    }
};

// The application object as far as the window needs it: "Hwnd" and "Ready".
class Application : public AutomationObject {
public:
    std::map<std::string, PropertyValue> values;

    AutomationHandle getProperty(const std::string&) override { return AutomationHandle(); }
    void putProperty(const std::string&, const PropertyValue&) override {}
    PropertyValue getValue(const std::string& member) override { return values.at(member); }

    void setWindow(HWND window) {
        values["Hwnd"] = {"", static_cast<double>(static_cast<std::int32_t>(
                                  reinterpret_cast<std::intptr_t>(window)))};
    }
};

// Excel's windows, and the window class over an application object that names them.
struct ExcelWindowTest : ::testing::Test {
    ExcelWindows windows;
    Application application;
    ExcelWindow excel{application};

    ExcelWindowTest() { application.setWindow(windows.main); }
};

TEST_F(ExcelWindowTest, EachKeyGoesToTheGridAsAKeyDownAndAKeyUpWithTheScanCodeOfEnter) {
    const struct {
        NavigationKey key;
        WPARAM virtualKey;
    } cases[] = {{NavigationKey::Return, VK_RETURN},
                 {NavigationKey::Tab, VK_TAB},
                 {NavigationKey::Right, VK_RIGHT},
                 {NavigationKey::Left, VK_LEFT}};
    for (const auto& c : cases) {
        excel.postKey(c.key);
        MSG down{}, up{}, elsewhere{};
        ASSERT_TRUE(::PeekMessageA(&down, windows.grid, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
        ASSERT_TRUE(::PeekMessageA(&up, windows.grid, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
        EXPECT_EQ(down.message, static_cast<UINT>(WM_KEYDOWN));
        EXPECT_EQ(down.wParam, c.virtualKey);
        EXPECT_EQ(static_cast<DWORD>(down.lParam), 0x001C0001u);
        EXPECT_EQ(up.message, static_cast<UINT>(WM_KEYUP));
        EXPECT_EQ(up.wParam, c.virtualKey);
        EXPECT_EQ(static_cast<DWORD>(up.lParam), 0xC01C0001u);
        EXPECT_FALSE(::PeekMessageA(&elsewhere, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
            << "no key for any other window, the one in front included";
    }
}

TEST(ExcelWindowAlone, WithoutAWorkbookKeysGoToTheMainWindow) {
    const HWND main = makeWindow("XLMAIN", nullptr);
    Application application;
    application.setWindow(main);
    ExcelWindow(application).postKey(NavigationKey::Right);
    MSG down{};
    EXPECT_TRUE(::PeekMessageA(&down, main, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    ::DestroyWindow(main);
}

TEST_F(ExcelWindowTest, ReadyOnlyWhileExcelSaysSoAndNoDialogDisablesItsWindow) {
    using State = SpreadsheetWindow::State;
    const struct {
        bool enabled;
        double ready;
        State state;
    } cases[] = {{true, -1, State::Ready},
                 {true, 0, State::NotReady},
                 {false, -1, State::DialogOpen},
                 {false, 0, State::DialogOpen}};
    for (const auto& c : cases) {
        ::EnableWindow(windows.main, c.enabled);
        application.values["Ready"] = {"", c.ready};
        EXPECT_EQ(excel.state(), c.state) << c.enabled << " " << c.ready;
    }
}

TEST(ExcelWindowAlone, AWindowThatCannotBeFoundIsAFailureNotALostKey) {
    Application application;
    for (const PropertyValue& hwnd :
         {PropertyValue{"0", 0.0}, PropertyValue{"", std::nullopt}, PropertyValue{"12345", 12345.0},
          PropertyValue{"1E+20", 1e20}}) {
        application.values["Hwnd"] = hwnd;
        application.values["Ready"] = {"True", -1};
        ExcelWindow excel(application);
        EXPECT_THROW(excel.postKey(NavigationKey::Return), EOleError) << hwnd.text;
        EXPECT_THROW(excel.state(), EOleError) << hwnd.text;
    }
}

} // namespace
} // namespace kelvara
