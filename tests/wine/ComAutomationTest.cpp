// The COM automation back end against a small automation server registered as
// "Excel.Application", which records every call it receives.
#include "capture/DispatchReading.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"
#include "delivery/AutomationCalls.h"
#include "delivery/ComApartment.h"
#include "delivery/Delivery.h"
#include "delivery/OleError.h"
#include "delivery/WaitReason.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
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

// Plays the operator with the spreadsheet's workbooks ("new", "activate Book1", ...): the
// spreadsheet does it on its next timer tick, then removes the file.
void play(const std::string& command) {
    const std::string file = sheetFile() + ".command";
    std::ofstream(file) << command << "\n";
    for (int tick = 0; tick < 200 && ::GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES;
         ++tick)
        pumpMessages(10);
}

// Puts the spreadsheet into a situation (".late", ".busy", ...) for as long as it lives.
struct Situation {
    explicit Situation(const std::string& ending) : flag(sheetFile() + ending) {
        std::ofstream(flag).put('\n');
    }
    ~Situation() { std::remove(flag.c_str()); }
    std::string flag;
};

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
// Item `index` of a collection.
Calls item(const std::string& collection, int index) {
    return {lookUp(collection, "Item"), "invoke " + collection +
                                            ".Item locale=0800 flags=3 args=1 named=0 type=3 "
                                            "number=" +
                                            std::to_string(index)};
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

// The reading's workbook is pinned at its first value and looked at before every later
// value and key; before each, Excel is asked whether it is ready. A value goes into the
// active cell of the workbook's window, whose place is noted first; a key is posted to its
// grid and goes on once the workbook's cursor, read before and after it, has moved. The
// workbook's window and its grid are found once for the reading, Excel's main window once.
TEST_F(ComAutomationTest, ACmykReadingMakesExactlyTheCallsOfTheCallTable) {
    ASSERT_TRUE(sheetNamed);
    delivery->StartExcel();
    delivery->Start();
    DispatchReading("K 1.62 C1.45 M1.38 Y0.95", 0, 5, *delivery);
    deliver();

    const Calls workbookInFront = read("Application", "ActiveWorkbook");
    const Calls ready = read("Application", "Ready");
    const Calls cursor = read("Window", "ActiveCell") + read("Range", "Address");
    const Calls key = workbookInFront + ready + cursor + cursor;
    const Calls value = workbookInFront + ready + cursor + write("Application", "Visible", "True") +
                        read("Window", "ActiveCell");
    Calls expected = Calls{"create Application"} + write("Application", "Visible", "True") +
                     read("Application", "ActiveWorkbook") + read("Workbook", "ActiveSheet");
    // The first value pins the workbook; the first key finds its grid.
    expected = expected + workbookInFront + read("Application", "Hwnd") + ready +
               read("Workbook", "Windows") + item("Windows", 1) + cursor +
               write("Application", "Visible", "True") + read("Window", "ActiveCell") +
               writeNumber("Range", "Value", "1.45") + workbookInFront + ready + cursor +
               read("Window", "Hwnd") + cursor;
    for (const char* later : {"1.38", "0.95", "1.62"})
        expected = expected + value + writeNumber("Range", "Value", later) + key;
    expected = expected + key + key + key; // the line end's three Lefts
    EXPECT_EQ(takeServerCalls(), expected);
    EXPECT_EQ(status, "Launched Excel.");
    EXPECT_FALSE(excelEnabled);

    // Right, Right, Right, Enter and three Lefts, posted to the workbook's grid.
    pumpMessages();
    EXPECT_EQ(sheetLines("cursor "), Calls{"cursor Book1 A2"});
    EXPECT_EQ(sheetLines("cell "),
              (Calls{"cell Book1 A1 NUMBER 1.45", "cell Book1 B1 NUMBER 1.38",
                     "cell Book1 C1 NUMBER 0.95", "cell Book1 D1 NUMBER 1.62"}));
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
                 {".editing", "a cell is being edited in the spreadsheet"},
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

// The events of the spreadsheet that begin with `start` ("put ", "key "), without their times.
Calls events(const std::string& start) {
    Calls found;
    for (const std::string& line : sheetLines("event ")) {
        const std::string event = line.substr(line.find(' ', 6) + 1);
        if (event.compare(0, start.size(), start) == 0)
            found.push_back(event);
    }
    return found;
}

const char kCmykReading[] = "K 1.62 C1.45 M1.38 Y0.95";
const Calls kCmykLanded = {"put Book1 A1 NUMBER 1.45", "put Book1 B1 NUMBER 1.38",
                           "put Book1 C1 NUMBER 0.95", "put Book1 D1 NUMBER 1.62"};

// Excel with two workbooks, each in a window of its own, Book1 in front; the operator
// works with them as in Excel.
class ExcelWorkbooksTest : public ComAutomationTest {
protected:
    void SetUp() override {
        ComAutomationTest::SetUp();
        ASSERT_TRUE(sheetNamed);
        delivery->StartExcel();
        play("new");
        play("activate Book1");
    }

    // Carries out queued steps (each call of Advance, one step, by this clock) until `done`
    // holds; false when the reading ended first.
    bool deliverUntil(const std::function<bool()>& done) {
        while (!done())
            if (!delivery->Advance())
                return false;
        return true;
    }
    static bool twoValuesIn() { return events("put ").size() == 2; }
};

// The operator brings the other workbook to the front between the second and third value:
// the reading waits, no key and no value go anywhere, and once its workbook is back it lands
// there whole.
TEST_F(ExcelWorkbooksTest, AReadingWaitsWhileAnotherWorkbookIsInFrontAndLandsWholeInItsOwn) {
    DispatchReading(kCmykReading, 0, 5, *delivery);
    ASSERT_TRUE(deliverUntil(twoValuesIn));
    play("activate Book2");
    for (int round = 0; round < 5; ++round)
        EXPECT_TRUE(delivery->Advance());
    EXPECT_EQ(delivery->WaitingFor(), WaitReason::kWorkbookBehind);
    EXPECT_EQ(delivery->FailingWith(), "");
    EXPECT_EQ(events("put ").size(), 2u);

    play("activate Book1");
    deliver();
    EXPECT_EQ(events("put "), kCmykLanded);
    EXPECT_EQ(sheetLines("cursor "), (Calls{"cursor Book1 A2", "cursor Book2 A1"}));
}

// The reading's workbook closed after two values: the reading stops there and says so, Excel
// is not taken for gone, and the next reading lands in the workbook in front.
TEST_F(ExcelWorkbooksTest, AWorkbookClosedMidReadingStopsItAndTheNextLandsInTheOther) {
    DispatchReading(kCmykReading, 0, 5, *delivery);
    ASSERT_TRUE(deliverUntil(twoValuesIn));
    play("close Book1");
    try {
        deliver();
        FAIL() << "the reading went on";
    } catch (const EReadingStopped& stopped) {
        EXPECT_EQ(stopped.Message(), "The reading's workbook was closed after 2 of 4 values "
                                     "(1.45, 1.38) had landed: the rest of the reading was not "
                                     "delivered");
    }
    EXPECT_FALSE(excelEnabled);
    EXPECT_FALSE(delivery->Delivering());

    DispatchReading(kCmykReading, 0, 5, *delivery);
    deliver();
    EXPECT_EQ(events("put "), (Calls{"put Book1 A1 NUMBER 1.45", "put Book1 B1 NUMBER 1.38",
                                     "put Book2 A1 NUMBER 1.45", "put Book2 B1 NUMBER 1.38",
                                     "put Book2 C1 NUMBER 0.95", "put Book2 D1 NUMBER 1.62"}));
}

// The journal's file opened in Excel takes no reading: it waits, saying why, and lands in
// the next workbook brought to the front.
TEST_F(ExcelWorkbooksTest, TheJournalOpenedAsAWorkbookTakesNoReading) {
    const std::string folder = "C:\\users\\op\\AppData\\Local\\Kelvara\\journal\\";
    delivery->RefuseFiles(
        [folder](const std::string& file) { return file.compare(0, folder.size(), folder) == 0; });
    play("open " + folder + "2026-12-16.csv");
    DispatchReading("   1.234", kMacbethRd918, kColorDirect, *delivery);
    for (int round = 0; round < 3; ++round)
        EXPECT_TRUE(delivery->Advance());
    EXPECT_EQ(delivery->WaitingFor(), WaitReason::kJournalWorkbookInFront);
    EXPECT_EQ(events("put "), Calls{});

    play("activate Book2");
    deliver();
    EXPECT_EQ(events("put "), Calls{"put Book2 A1 NUMBER 1.234"});
}

// The spreadsheet's cursor moves 1.5 s after each key, on the clock: the next value waits
// for it, and no value goes over the one before.
TEST_F(ComAutomationTest, ACursorThatMovesLateHoldsTheNextValue) {
    ASSERT_TRUE(sheetNamed);
    delivery = std::make_unique<Delivery>(
        makeAutomationServer(), makeWindowSystem(),
        ExcelCommandView{[this](const std::string& text) { status = text; },
                         [this](bool enabled) { excelEnabled = enabled; }},
        [] { return 0; });
    delivery->StartExcel();
    const Situation late(".late");
    for (const char* line : {"   1.234", "   2.500"})
        DispatchReading(line, kMacbethRd918, kColorDirect, *delivery);
    while (const auto wait = delivery->Advance())
        ::Sleep(static_cast<DWORD>(wait->count()));
    EXPECT_EQ(delivery->FailingWith(), "");
    EXPECT_EQ(events("late key "), (Calls{"late key Book1 Return", "late key Book1 Return"}));
    Calls moves;
    for (const std::string& event : events(""))
        if (event.compare(0, 4, "put ") == 0 || event.compare(0, 4, "key ") == 0)
            moves.push_back(event);
    EXPECT_EQ(moves, (Calls{"put Book1 A1 NUMBER 1.234", "key Book1 Return",
                            "put Book1 A2 NUMBER 2.5", "key Book1 Return"}));
}

// While no reading is on its way, Excel is asked whether it is still there with one call
// that asks its object model nothing.
TEST_F(ComAutomationTest, AnIdleExcelIsAskedWithOneCallOfNoWork) {
    delivery->StartExcel();
    takeServerCalls();
    delivery->CheckSpreadsheet();
    EXPECT_EQ(takeServerCalls(), Calls{"typeinfo count Application"});
    EXPECT_FALSE(excelEnabled);
}

} // namespace
} // namespace kelvara
