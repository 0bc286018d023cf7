// Keys for Excel: posted to the grid of the reading's workbook, whichever window is in front
// and whichever workbook is active, read back from the windows' message queues; the
// workbook's cursor; and when Excel is ready for keys.
#include "delivery/excel/ExcelWindow_com.h"

#include "delivery/OleError.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace kelvara {
namespace {

HWND makeWindow(const char* windowClass, HWND parent, const char* title = "") {
    WNDCLASSA description{};
    description.lpfnWndProc = ::DefWindowProcA;
    description.hInstance = ::GetModuleHandleA(nullptr);
    description.lpszClassName = windowClass;
    ::RegisterClassA(&description);
    const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
    const HWND window = ::CreateWindowA(windowClass, title, style, 0, 0, 200, 100, parent, nullptr,
                                        description.hInstance, nullptr);
    ::ShowWindow(window, SW_SHOW);
    return window;
}

PropertyValue windowValue(HWND window) {
    return {"", static_cast<double>(
                    static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(window)))};
}

// An object of Excel's as far as the window needs it: plain values, objects and items by
// name. A value it does not have is an unknown name, as in an Excel without that member.
class Fake : public AutomationObject {
public:
    std::map<std::string, PropertyValue> values;
    std::map<std::string, AutomationHandle> objects;
    std::vector<AutomationHandle> items;

    AutomationHandle getProperty(const std::string& member) override { return objects[member]; }
    void putProperty(const std::string&, const PropertyValue&) override {}
    PropertyValue getValue(const std::string& member) override {
        const auto value = values.find(member);
        if (value == values.end())
            throw EOleError(ResultCode::kUnknownName, "no " + member);
        return value->second;
    }
    AutomationHandle getItem(long index) override {
        return items.at(static_cast<std::size_t>(index - 1));
    }
};

// A workbook with its one window, captioned as the workbook, whose active cell is
// `address`; the window has an "Hwnd" where `main` is given.
struct FakeWorkbook {
    std::shared_ptr<Fake> workbook = std::make_shared<Fake>();
    std::shared_ptr<Fake> window = std::make_shared<Fake>();
    std::shared_ptr<Fake> cell = std::make_shared<Fake>();

    FakeWorkbook(const char* caption, HWND main, const char* address = "$A$1") {
        auto windows = std::make_shared<Fake>();
        windows->items = {AutomationHandle(window)};
        workbook->objects["Windows"] = AutomationHandle(windows);
        window->values["Caption"] = {caption, std::nullopt};
        if (main)
            window->values["Hwnd"] = windowValue(main);
        window->objects["ActiveCell"] = AutomationHandle(cell);
        cell->values["Address"] = {address, std::nullopt};
    }
    AutomationHandle handle() const { return AutomationHandle(workbook); }
};

// Excel's main window as it nests the grid: XLMAIN, XLDESK, EXCEL7.
struct MainWindow {
    HWND main = makeWindow("XLMAIN", nullptr);
    HWND desk = makeWindow("XLDESK", main);
    HWND grid = makeWindow("EXCEL7", desk);

    ~MainWindow() { ::DestroyWindow(main); }
};

// Excel 2013 and later: each workbook in a main window of its own. The reading's workbook
// was in front when the reading began; now the other one is, and another program's window
// in front of both.
struct ExcelWindowTest : ::testing::Test {
    MainWindow readingsWindow;
    MainWindow otherWindow;
    HWND otherProgram = makeWindow("OtherProgram", nullptr);
    FakeWorkbook readings{"run.xlsx", readingsWindow.main, "$C$4"};
    FakeWorkbook other{"Book2", otherWindow.main};
    Fake application;
    ExcelReadingWorkbook workbook{application};
    ExcelWindow excel{application, workbook};

    ExcelWindowTest() {
        application.values["Hwnd"] = windowValue(readingsWindow.main);
        application.objects["ActiveWorkbook"] = readings.handle();
        workbook.pin();
        application.objects["ActiveWorkbook"] = other.handle();
        application.values["Hwnd"] = windowValue(otherWindow.main);
        ::SetForegroundWindow(otherProgram);
    }
    ~ExcelWindowTest() override { ::DestroyWindow(otherProgram); }
};

TEST_F(ExcelWindowTest, EachKeyGoesToTheReadingsGridAsAKeyDownAndAKeyUpWithTheScanCodeOfEnter) {
    const struct {
        NavigationKey key;
        WPARAM virtualKey;
    } cases[] = {{NavigationKey::Return, VK_RETURN},
                 {NavigationKey::Tab, VK_TAB},
                 {NavigationKey::Right, VK_RIGHT},
                 {NavigationKey::Left, VK_LEFT}};
    for (const auto& c : cases) {
        EXPECT_EQ(excel.postKey(c.key), SpreadsheetWindow::Posted::PressAndRelease);
        MSG down{}, up{}, elsewhere{};
        ASSERT_TRUE(::PeekMessageA(&down, readingsWindow.grid, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
        ASSERT_TRUE(::PeekMessageA(&up, readingsWindow.grid, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
        EXPECT_EQ(down.message, static_cast<UINT>(WM_KEYDOWN));
        EXPECT_EQ(down.wParam, c.virtualKey);
        EXPECT_EQ(static_cast<DWORD>(down.lParam), 0x001C0001u);
        EXPECT_EQ(up.message, static_cast<UINT>(WM_KEYUP));
        EXPECT_EQ(up.wParam, c.virtualKey);
        EXPECT_EQ(static_cast<DWORD>(up.lParam), 0xC01C0001u);
        EXPECT_FALSE(::PeekMessageA(&elsewhere, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
            << "no key for any other window: the active workbook's and the one in front included";
    }
}

// Excel 2010 and before: one main window, a grid child for each workbook window, captioned
// as it; workbook windows have no "Hwnd".
TEST(ExcelWindowBefore2013, KeysGoToTheGridCaptionedAsTheReadingsWorkbookWindow) {
    const HWND main = makeWindow("XLMAIN", nullptr);
    const HWND desk = makeWindow("XLDESK", main);
    const HWND book1 = makeWindow("EXCEL7", desk, "Book1");
    const HWND run = makeWindow("EXCEL7", desk, "run.xlsx");
    FakeWorkbook readings("run.xlsx", nullptr);
    FakeWorkbook other("Book1", nullptr);
    Fake application;
    application.values["Hwnd"] = windowValue(main);
    application.objects["ActiveWorkbook"] = readings.handle();
    ExcelReadingWorkbook workbook(application);
    workbook.pin();
    application.objects["ActiveWorkbook"] = other.handle();

    ExcelWindow(application, workbook).postKey(NavigationKey::Right);
    MSG down{};
    EXPECT_TRUE(::PeekMessageA(&down, run, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_FALSE(::PeekMessageA(&down, book1, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    ::DestroyWindow(main);
}

TEST_F(ExcelWindowTest, TheCursorIsTheReadingsWorkbooksActiveCell) {
    EXPECT_EQ(excel.cursor(), (CellPosition{2, 3, 0}));
    for (const char* address : {"$C$4:$D$5", "R4C3", ""}) {
        readings.cell->values["Address"] = {address, std::nullopt};
        EXPECT_THROW(excel.cursor(), EOleError) << address;
    }
    readings.window->objects["ActiveCell"] = AutomationHandle(); // a chart sheet in front
    EXPECT_THROW(excel.cursor(), EOleError);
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
        ::EnableWindow(otherWindow.main, c.enabled);
        application.values["Ready"] = {"", c.ready};
        EXPECT_EQ(excel.state(), c.state) << c.enabled << " " << c.ready;
    }
}

// Nowhere to post a key is a failure that says so, never a key lost or sent elsewhere.
TEST_F(ExcelWindowTest, AWindowThatCannotBeFoundIsAFailureNotALostKey) {
    const HWND gridless = makeWindow("XLMAIN", nullptr);
    for (const PropertyValue& hwnd :
         {PropertyValue{"0", 0.0}, PropertyValue{"", std::nullopt}, PropertyValue{"12345", 12345.0},
          PropertyValue{"1E+20", 1e20}, windowValue(gridless)}) {
        readings.window->values["Hwnd"] = hwnd;
        application.values["Hwnd"] = hwnd;
        application.values["Ready"] = {"True", -1};
        EXPECT_THROW(excel.postKey(NavigationKey::Return), EOleError) << hwnd.text;
        if (hwnd.number != windowValue(gridless).number) {
            EXPECT_THROW(excel.state(), EOleError) << hwnd.text;
        }
    }
    workbook.unpin();
    application.objects["ActiveWorkbook"] = AutomationHandle(); // no workbook open
    try {
        excel.postKey(NavigationKey::Return);
        ADD_FAILURE() << "a key went out with no workbook open";
    } catch (const EOleError& error) {
        EXPECT_EQ(error.Message(), "Excel has no workbook open: open or create one in Excel, then "
                                   "the reading goes into its active cell");
    }
    MSG anywhere{};
    EXPECT_FALSE(::PeekMessageA(&anywhere, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    ::DestroyWindow(gridless);
}

} // namespace
} // namespace kelvara
