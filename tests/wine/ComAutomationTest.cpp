// The COM automation back end against a small automation server registered as
// "Excel.Application", which records every call it receives.
#include "capture/DispatchReading.h"
#include "delivery/AutomationCalls.h"
#include "delivery/ComApartment.h"
#include "delivery/Delivery.h"
#include "delivery/OleError.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <objbase.h>
#include <sstream>
#include <string>
#include <vector>
#include <windows.h>

namespace kelvara {
namespace {

using Calls = std::vector<std::string>;

// The test server's spreadsheet: its window is Excel's window, where the keys go. The
// server opens it on its first object, from the file that the environment names.
std::string sheetFile() {
    char folder[MAX_PATH] = "";
    ::GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "kelvara-com-test-sheet.txt";
}
const bool sheetNamed = [] {
    std::remove(sheetFile().c_str());
    return _putenv_s("KELVARA_TEST_SHEET", sheetFile().c_str()) == 0;
}();

// Lets the spreadsheet's window handle what was posted to it and its timer.
void pumpMessages(int milliseconds = 0) {
    const DWORD end = ::GetTickCount() + static_cast<DWORD>(milliseconds);
    do {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageA(&message);
        ::Sleep(milliseconds > 0 ? 10 : 0);
    } while (static_cast<int>(::GetTickCount() - end) < 0);
}

// The lines of the spreadsheet's file that begin with `start`.
Calls sheetLines(const std::string& start) {
    std::ifstream file(sheetFile());
    Calls lines;
    for (std::string line; std::getline(file, line);)
        if (line.compare(0, start.size(), start) == 0)
            lines.push_back(line);
    return lines;
}

// What the test server received since the last look.
Calls takeServerCalls() {
    const HMODULE server = ::GetModuleHandleA("kelvara_test_excel.dll");
    if (!server)
        return {};
    using Take = const char* (*)();
    const auto take = reinterpret_cast<Take>(::GetProcAddress(server, "TakeRecordedCalls"));
    std::istringstream lines(take());
    Calls calls;
    for (std::string line; std::getline(lines, line);)
        calls.push_back(line);
    return calls;
}

std::string lookUp(const std::string& object, const std::string& member) {
    return "names " + object + " " + member + " count=1 iid=null locale=0800";
}
Calls read(const std::string& object, const std::string& member) {
    return {lookUp(object, member),
            "invoke " + object + "." + member + " locale=0800 flags=2 args=0 named=0"};
}
// A property written with a text (VT_BSTR); with a number (VT_R8) the argument reads
// "type=5 number=1.45".
Calls write(const std::string& object, const std::string& member, const std::string& text,
            const std::string& argument = "type=8 text=") {
    return {lookUp(object, member), "invoke " + object + "." + member +
                                        " locale=0800 flags=4 args=1 named=1 namedId=-3 " +
                                        argument + text};
}
Calls writeNumber(const std::string& object, const std::string& member, const std::string& number) {
    return write(object, member, number, "type=5 number=");
}
Calls operator+(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ComAutomationTest : public ::testing::Test {
protected:
    void SetUp() override { takeServerCalls(); }
    void TearDown() override { delivery.reset(); }

    ComApartment apartment;

    std::string status;
    bool excelEnabled = true;
    std::unique_ptr<Delivery> delivery = std::make_unique<Delivery>(
        makeAutomationServer(), makeWindowSystem(),
        ExcelCommandView{[this](const std::string& text) { status = text; },
                         [this](bool enabled) { excelEnabled = enabled; }},
        [] { return 0; },
        // Every pause before a key has passed by the next look at the clock.
        [now = std::chrono::steady_clock::time_point{}]() mutable {
            return now += std::chrono::seconds(1);
        });

    // Carries out everything queued; failures propagate.
    void deliver() {
        while (delivery->Advance()) {
        }
    }
};

// Before each value and each key, Excel is asked whether it is ready; each key is posted
// to its window, found anew.
TEST_F(ComAutomationTest, ACmykReadingMakesExactlyTheCallsOfTheCallTable) {
    ASSERT_TRUE(sheetNamed);
    delivery->StartExcel();
    delivery->Start();
    DispatchReading("K 1.62 C1.45 M1.38 Y0.95", 0, 5, *delivery);
    deliver();

    const Calls ready = read("Application", "Hwnd") + read("Application", "Ready");
    const Calls key = ready + read("Application", "Hwnd");
    Calls expected = Calls{"create Application"} + write("Application", "Visible", "True") +
                     read("Application", "ActiveWorkbook") + read("Workbook", "ActiveSheet");
    for (const char* value : {"1.45", "1.38", "0.95", "1.62"})
        expected = expected + ready + write("Application", "Visible", "True") +
                   read("Application", "ActiveCell") + writeNumber("Range", "Value", value) + key;
    expected = expected + key + key + key; // the line end's three Lefts
    EXPECT_EQ(takeServerCalls(), expected);
    EXPECT_EQ(status, "Launched Excel.");
    EXPECT_FALSE(excelEnabled);

    // Right, Right, Right, Enter and three Lefts, posted to the spreadsheet's window.
    pumpMessages();
    const Calls cursor = sheetLines("cursor ");
    ASSERT_EQ(cursor.size(), 1u);
    EXPECT_EQ(cursor[0], "cursor Book1 A2");
}

// Excel busy, a cell being edited, a dialog open: the reading waits, says why, reports
// no failure, and lands once Excel is ready.
TEST_F(ComAutomationTest, AnExcelThatIsNotReadyHoldsTheReadingWithoutAFailure) {
    ASSERT_TRUE(sheetNamed);
    delivery->StartExcel();
    const struct {
        const char* ending;
        const char* reason;
    } cases[] = {{".busy", "the spreadsheet is busy"},
                 {".editing", "the spreadsheet is not ready for input"},
                 {".dialog", "a dialog is open in the spreadsheet"}};
    std::size_t landed = 0;
    for (const auto& c : cases) {
        const std::string flag = sheetFile() + c.ending;
        std::ofstream(flag).put('\n');
        pumpMessages(200); // the dialog disables the window on its next timer tick
        const std::size_t putsBefore = sheetLines("event").size();
        delivery->PutCellValue("1.45");
        delivery->SendKey(1);
        for (int round = 0; round < 3; ++round)
            EXPECT_TRUE(delivery->Advance()) << c.ending;
        EXPECT_EQ(delivery->WaitingFor(), c.reason) << c.ending;
        Calls events = sheetLines("event");
        events.erase(events.begin(), events.begin() + static_cast<long>(putsBefore));
        for (const std::string& event : events)
            EXPECT_EQ(event.find(" put "), std::string::npos) << c.ending << ": " << event;

        std::remove(flag.c_str());
        pumpMessages(200);
        deliver();
        pumpMessages();
        EXPECT_EQ(delivery->WaitingFor(), "") << c.ending;
        EXPECT_EQ(sheetLines("cell ").size(), ++landed) << c.ending << ": one value in its cell";
    }
}

TEST_F(ComAutomationTest, AProgIdThatIsNotRegisteredFailsWithItsCode) {
    auto server = makeAutomationServer();
    AutomationHandle application;
    try {
        CreateObject(*server, "Kelvara.NotRegistered", application);
        FAIL() << "created an object for an unregistered ProgID";
    } catch (const EOleError& error) {
        EXPECT_EQ(error.resultCode(), 0x800401F3u);
        EXPECT_FALSE(error.Message().empty());
    }
    EXPECT_TRUE(application.isEmpty());
}

TEST_F(ComAutomationTest, ARefusedCallShowsTheSystemsTextNotTheServers) {
    delivery->StartExcel();
    try {
        delivery->PutCellValue("refuse");
        deliver();
        FAIL() << "the refusal was not reported";
    } catch (const EOleError& error) {
        EXPECT_EQ(error.resultCode(), 0x80020009u);
        EXPECT_EQ(error.Message().find("server's own description"), std::string::npos);
        EXPECT_FALSE(error.Message().empty());
    }
}

TEST_F(ComAutomationTest, AnUnknownMemberFailsAndKeepsTheHandle) {
    delivery->StartExcel();
    const AutomationHandle application = delivery->automation().ExcelApp();
    AutomationHandle result = application;
    try {
        GetProperty(application, "NoSuchMember", result);
        FAIL() << "an unknown member was answered";
    } catch (const EOleError& error) {
        EXPECT_EQ(error.resultCode(), 0x80020006u);
    }
    EXPECT_EQ(result.object(), application.object());
}

TEST(ComApartment, IsWhatLetsTheProgramCreateObjects) {
    auto server = makeAutomationServer();
    AutomationHandle application;
    try {
        CreateObject(*server, "Excel.Application", application);
        FAIL() << "created an object without COM";
    } catch (const EOleError& error) {
        EXPECT_EQ(error.resultCode(), 0x800401F0u); // CO_E_NOTINITIALIZED
    }
    ComApartment apartment;
    CreateObject(*server, "Excel.Application", application);
    EXPECT_FALSE(application.isEmpty());
    application = AutomationHandle(); // released before the apartment ends
}

// What "Value" is written with: a number as a number, so that Excel never reads it with
// its own locale's marks, and a text that Excel would take as a formula as literal text.
struct ValueCase {
    const char* value;
    const char* argument;
};

class ComValueTest : public ComAutomationTest {
protected:
    void expectSent(const std::vector<ValueCase>& cases) {
        delivery->StartExcel();
        for (const ValueCase& c : cases) {
            takeServerCalls();
            delivery->PutCellValue(c.value);
            deliver();
            EXPECT_EQ(takeServerCalls().back(), write("Range", "Value", "", c.argument).back())
                << c.value;
        }
    }
};

TEST_F(ComValueTest, NumbersGoAsNumbersAndEveryOtherTextAsLiteralText) {
    expectSent({{"1.235", "type=5 number=1.235"},
                {" 1.450", "type=5 number=1.45"},
                {"-0.321", "type=5 number=-0.321"},
                {"+2", "type=5 number=2"},
                {"1e3", "type=5 number=1000"},
                {"=1+1", "type=8 text='=1+1"},
                {"@SUM(A1)", "type=8 text='@SUM(A1)"},
                {"+A1", "type=8 text='+A1"},
                {"-A1", "type=8 text='-A1"},
                {" =1", "type=8 text= =1"},
                {"1,2,3", "type=8 text=1,2,3"},
                {"", "type=8 text="}});
}

// In a comma-decimal Windows locale the program writes its own numbers as "1,235"; those
// and the instrument's "1.45" both reach Excel as numbers.
TEST_F(ComValueTest, InACommaDecimalLocaleBothMarksGoAsNumbers) {
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::shared_ptr<void> restore(
        nullptr, [&](void*) { std::setlocale(LC_NUMERIC, previous.c_str()); });
    ASSERT_NE(std::setlocale(LC_NUMERIC, "German_Germany.1252"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    expectSent({{"1,235", "type=5 number=1.235"},
                {"1.45", "type=5 number=1.45"},
                {"-0,321", "type=5 number=-0.321"},
                {"1,2,3", "type=8 text=1,2,3"}});
}

TEST_F(ComAutomationTest, AValueBeforeExcelReachesNothing) {
    delivery->PutCellValue("1.45");
    EXPECT_THROW(deliver(), EOleError);
    EXPECT_TRUE(takeServerCalls().empty());
}

} // namespace
} // namespace kelvara
