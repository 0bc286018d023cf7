// The session without a window: what it hands to each output and in which order, whatever
// the spreadsheet is doing, and in which order its parts end, over a recorded spreadsheet
// whose calls can be held or refused.
#include "session/Session.h"
#include "RecordingBackends.h"
#include "TestHost.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kelvara {
namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

// An output that logs each call, and its own end, into the spreadsheet's log:
// "journal received 1.00", "journal delivered 1.00", "journal end" (asked to end for a
// quit), "journal ended".
class RecordingOutput : public ReadingOutput {
public:
    // `keepsLines`: whether it keeps lines that are no reading, as the journal does.
    RecordingOutput(CallLog& log, std::string name, bool keepsLines)
        : log_(log), name_(std::move(name)), keepsLines_(keepsLines) {}
    ~RecordingOutput() override { log_.record(name_ + " ended"); }

    Kept take(const Reading& reading, const Kept&) override {
        log_.record(name_ + " received" + valuesOf(reading));
        ids.push_back(reading.id);
        return {};
    }
    void outcome(const Reading& reading, const std::string& outcome) override {
        log_.record(name_ + " " + outcome + valuesOf(reading));
    }
    void lineNotTaken(const Reading& line, const std::string& why) override {
        if (keepsLines_)
            log_.record(name_ + " " + why + " " + line.line);
        ids.push_back(line.id);
        lineTimes.push_back(line.time);
    }

    void end(std::function<void()> ended) override {
        log_.record(name_ + " end");
        ended();
    }

    std::vector<std::string> ids; // of readings taken, then of lines that were none
    std::vector<std::chrono::system_clock::time_point> lineTimes;

private:
    static std::string valuesOf(const Reading& reading) {
        std::string text;
        for (const std::string& value : reading.values)
            text += " " + value;
        return text;
    }

    CallLog& log_;
    const std::string name_;
    const bool keepsLines_;
};

// A session with a journal and a publisher, reading an X-Rite Single ("D1.00" and CR:
// the value stands at positions 2 to 5). The spreadsheet is not launched yet.
class SessionTest : public ::testing::Test {
public:
    void SetUp() override {
        Session::DeliveryBackEnds backEnds{
            std::make_unique<RecordingServer>(calls, nullptr, nullptr, &document),
            std::make_unique<RecordingWindowSystem>(calls), hurriedClock()};
        session = std::make_unique<Session>(host, "Kelvara", std::move(backEnds), reports());
        auto journalOutput = std::make_unique<RecordingOutput>(calls, "journal", true);
        journal = journalOutput.get();
        session->setOutput(OutputSlot::Journal, std::move(journalOutput));
        session->setOutput(OutputSlot::Plant,
                           std::make_unique<RecordingOutput>(calls, "plant", false));
    }
    void TearDown() override {
        calls.release();
        session.reset();
    }

    void launch() {
        session->StartExcel();
        ASSERT_TRUE(runUntil([&] { return excelOn == false; }));
    }

    SessionReports reports() {
        const auto note = [this](const std::string& what) {
            return [this, what](const std::string& text) { reported.push_back(what + text); };
        };
        return {note("status: "),
                [this](bool enabled) { excelOn = enabled; },
                note("failure: "),
                [this](const std::string& text) { hold = text; },
                [] {},
                [this] { reported.push_back("quit may proceed"); }};
    }

    void receive(const std::string& block) {
        session->PacketReceived(block, {kXRiteSingle, kColorDirect});
    }
    // Three readings, "D1.00" to "D3.00", in one block.
    void receiveThree() { receive("D1.00\rD2.00\rD3.00\r"); }
    // Runs what the session's threads post until `done` holds; false if it never does.
    bool runUntil(const std::function<bool()>& done) { return host.pumpUntil(done, 10s); }
    bool logged(const std::string& call) { return countOf(calls.list(), call) > 0; }
    // The values written into cells, in order.
    Texts cells() {
        Texts values;
        for (const std::string& call : calls.list())
            if (call.rfind("ActiveCell", 0) == 0)
                values.push_back(call.substr(call.find('=') + 1));
        return values;
    }
    // The calls of one output, in order.
    Texts of(const std::string& output) {
        Texts kept;
        for (const std::string& call : calls.list())
            if (call.rfind(output + " ", 0) == 0 && call != output + " ended")
                kept.push_back(call);
        return kept;
    }

    static constexpr const char* kFirstValue = "ActiveCell#1 put Value=1.00";

    CallLog calls;
    RecordingDocument document;
    test::TestHost host;
    Texts reported;
    std::string hold;
    bool excelOn = true;
    RecordingOutput* journal = nullptr;
    std::unique_ptr<Session> session;
};

const Texts kThreeReceived = {"journal received 1.00", "journal received 2.00",
                              "journal received 3.00"};
const Texts kThreeDelivered = {"journal received 1.00",  "journal received 2.00",
                               "journal received 3.00",  "journal delivered 1.00",
                               "journal delivered 2.00", "journal delivered 3.00"};

// What holds the spreadsheet, and what lets it go.
struct SpreadsheetState {
    const char* what;
    std::function<void(SessionTest&)> hold;    // after launching, before the readings
    std::function<void(SessionTest&)> release; // once every output has the readings
    bool launchedAtFirst;
    Texts journalBetween; // the journal's rows while held, beyond the three received
};

const std::vector<SpreadsheetState> kSpreadsheetStates = {
    {"absent, then launched late",
     [](SessionTest&) {},
     [](SessionTest& t) { t.launch(); },
     false,
     {}},
    {"busy",
     [](SessionTest& t) { t.calls.fail(SessionTest::kFirstValue, ResultCode::kCallRejected); },
     [](SessionTest& t) { t.calls.clearFailures(); },
     true,
     {}},
    {"failing",
     [](SessionTest& t) { t.calls.fail(SessionTest::kFirstValue, ResultCode::kException); },
     [](SessionTest& t) { t.calls.clearFailures(); },
     true,
     {"journal refused: ActiveCell#1 put Value=1.00 1.00"}},
};

// Every reading reaches every output at once, once, in order, whatever holds the
// spreadsheet; the spreadsheet gets each value once, in order, when it can.
TEST_F(SessionTest, EveryOutputHasEveryReadingWhateverTheSpreadsheetDoes) {
    for (const SpreadsheetState& state : kSpreadsheetStates) {
        SCOPED_TRACE(state.what);
        TearDown();
        calls.reset();
        excelOn = true;
        hold.clear();
        SetUp();
        if (state.launchedAtFirst)
            launch();
        state.hold(*this);
        calls.clear();

        receiveThree();
        EXPECT_EQ(of("plant"),
                  (Texts{"plant received 1.00", "plant received 2.00", "plant received 3.00"}));
        EXPECT_EQ(of("journal"), kThreeReceived);
        ASSERT_TRUE(runUntil([&] { return !hold.empty(); })) << "no reason to wait shown";
        Texts between = kThreeReceived;
        between.insert(between.end(), state.journalBetween.begin(), state.journalBetween.end());
        EXPECT_EQ(of("journal"), between);
        EXPECT_TRUE(cells().empty());

        state.release(*this);
        ASSERT_TRUE(runUntil([&] { return logged("journal delivered 3.00"); }));
        EXPECT_EQ(cells(), (Texts{"1.00", "2.00", "3.00"}));
        Texts rows = of("journal");
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [](const std::string& row) {
                                      return row.find("refused") != std::string::npos;
                                  }),
                   rows.end());
        EXPECT_EQ(rows, kThreeDelivered);
        EXPECT_TRUE(runUntil([&] { return hold.empty(); }));
    }
}

TEST_F(SessionTest, WithoutASpreadsheetTheStatusSaysHowManyWait) {
    receiveThree();
    ASSERT_TRUE(runUntil([&] { return !hold.empty(); }));
    EXPECT_EQ(hold, "3 readings waiting for the spreadsheet: press Excel to launch it");
    host.processMessages();
    EXPECT_FALSE(logged("beep"));
}

// Readings taken in one block have ids of their own, in the order taken.
TEST_F(SessionTest, ReadingsTakenTogetherHaveIdsOfTheirOwn) {
    receiveThree();
    ASSERT_EQ(journal->ids.size(), 3u);
    const std::set<std::string> distinct(journal->ids.begin(), journal->ids.end());
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_TRUE(std::is_sorted(journal->ids.begin(), journal->ids.end()));
}

TEST_F(SessionTest, ResetGivesUpEveryReadingWaiting) {
    receiveThree();
    session->Reset();
    ASSERT_TRUE(runUntil([&] { return logged("journal discarded 3.00"); }));
    EXPECT_EQ(of("journal"), (Texts{"journal received 1.00", "journal received 2.00",
                                    "journal received 3.00", "journal discarded 1.00",
                                    "journal discarded 2.00", "journal discarded 3.00"}));
    EXPECT_EQ(of("plant").back(), "plant discarded 3.00");
    EXPECT_EQ(session->ReadingsWaiting(), 0u);

    launch(); // nothing given up reaches the spreadsheet afterwards
    receive("D4.00\r");
    ASSERT_TRUE(runUntil([&] { return logged("journal delivered 4.00"); }));
    EXPECT_EQ(cells(), Texts{"4.00"});
}

TEST_F(SessionTest, QuitAsksForEveryReadingWaitingAndRecordsEachGivenUp) {
    receiveThree();
    EXPECT_EQ(session->Quit(), Session::QuitAnswer::AskFirst);
    EXPECT_EQ(session->ReadingsWaiting(), 3u);
    EXPECT_EQ(session->ReadingHeldBy(), "the spreadsheet is not launched");

    session->GiveUpReadingsAndQuit();
    ASSERT_TRUE(
        runUntil([&] { return !reported.empty() && reported.back() == "quit may proceed"; }));
    EXPECT_EQ(of("plant").size(), 6u);
    EXPECT_TRUE(logged("journal not delivered: the program was quit 1.00"));
    EXPECT_TRUE(logged("journal not delivered: the program was quit 3.00"));
    EXPECT_EQ(session->Quit(), Session::QuitAnswer::Proceed);
}

// With the spreadsheet working, a quit waits for the readings on their way.
TEST_F(SessionTest, QuitWaitsForReadingsTheSpreadsheetIsTaking) {
    launch();
    calls.holdAt(kFirstValue);
    receive("D1.00\r");
    ASSERT_TRUE(runUntil([&] { return calls.isHolding(); }));
    EXPECT_EQ(session->Quit(), Session::QuitAnswer::AfterDelivery);
    calls.release();
    ASSERT_TRUE(
        runUntil([&] { return !reported.empty() && reported.back() == "quit may proceed"; }));
    EXPECT_TRUE(logged("journal delivered 1.00"));
}

// A station without a spreadsheet: readings go to the journal and the plant only, each
// with its beep; nothing waits and nothing asks for Excel.
TEST_F(SessionTest, WithTheSpreadsheetOffNothingWaitsForIt) {
    session->setSpreadsheet(false);
    receiveThree();
    EXPECT_EQ(of("journal"), kThreeReceived);
    EXPECT_EQ(of("plant").size(), 3u);
    EXPECT_TRUE(runUntil([&] { return countOf(calls.list(), "beep") == 3; }));
    EXPECT_EQ(session->ReadingsWaiting(), 0u);
    EXPECT_EQ(session->Quit(), Session::QuitAnswer::Proceed);
    host.processMessages();
    EXPECT_TRUE(hold.empty());
}

// Switched off while readings wait: they are given up, and the records say so.
TEST_F(SessionTest, SwitchingTheSpreadsheetOffGivesUpTheReadingsWaiting) {
    receiveThree();
    session->setSpreadsheet(false);
    ASSERT_TRUE(runUntil([&] { return logged("journal discarded 3.00"); }));
    launch();
    host.processMessages();
    EXPECT_TRUE(cells().empty());
}

// Lines that became no reading are recorded once, with why, and the operator is told
// once until a reading is taken again.
TEST_F(SessionTest, LinesThatAreNoReadingAreRecordedAndToldOnce) {
    const auto before = std::chrono::system_clock::now() - 1s;
    receive("D1\rD2\r");
    EXPECT_EQ(of("journal"), (Texts{"journal skipped: too short for X-Rite Single D1",
                                    "journal skipped: too short for X-Rite Single D2"}));
    // Each is named and timed for its record as a reading is.
    ASSERT_EQ(journal->ids.size(), 2u);
    EXPECT_FALSE(journal->ids[0].empty());
    EXPECT_NE(journal->ids[0], journal->ids[1]);
    EXPECT_GT(journal->lineTimes[0], before);
    EXPECT_TRUE(of("plant").empty());
    EXPECT_EQ(std::count(reported.begin(), reported.end(),
                         "status: Skipped a line too short for X-Rite Single."),
              1);

    session->PacketReceived(std::string("\x01\xff\x02\x03", 4), {kTc6dsDensity, kColorDirect});
    session->PacketReceived(std::string("\x04\x05", 2), {kTc6dsDensity, kColorDirect});
    EXPECT_TRUE(
        logged("journal not delivered: '21-1' is not a valid floating point value 1-12345"));
    ASSERT_EQ(reported.back().rfind("failure: A line from the TC-6DS Density could not be read", 0),
              0u);
}

// A status that tells of one event lasts until the next reading is taken; then the status
// shows the port's state again. Stop says the port is closed.
TEST_F(SessionTest, AnEventsStatusLastsUntilTheNextReading) {
    struct Case {
        const char* what;
        std::function<void(SessionTest&)> event;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"a line too short", [](SessionTest& t) { t.receive("D1\r"); },
         "status: Skipped a line too short for X-Rite Single."},
        {"readings given up",
         [](SessionTest& t) {
             t.receiveThree();
             t.session->Reset();
             ASSERT_TRUE(t.runUntil([&] { return t.logged("journal discarded 3.00"); }));
         },
         "status: 3 readings given up."},
        {"a model without positions",
         [](SessionTest& t) {
             t.session->PacketReceived("D 1.45\r\n", {kMacbethRd914, kColorDirect});
         },
         "status: Macbeth RD-914: readings go to the journal, not to the spreadsheet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reported.clear();
        c.event(*this);
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back(), c.status);
        receive("D4.00\r");
        EXPECT_EQ(reported.back(), "status: Port Closed.");
        session->Reset();
        host.processMessages();
    }
    session->Stop();
    EXPECT_EQ(reported.back(), "status: Port Closed.");
}

// Ending while a value's call waits in the spreadsheet: the delivery ends first, once
// that call has returned, and only then the outputs; nothing the delivery had to say
// arrives afterwards, and the reading on its way is recorded as not delivered.
TEST_F(SessionTest, EndsTheDeliveryBeforeTheOutputsAndReportsNothingAfterwards) {
    launch();
    calls.holdAt(kFirstValue);
    receive("D1.00\r");
    ASSERT_TRUE(runUntil([&] { return calls.isHolding(); }));
    host.processMessages();
    const Texts reportedBefore = reported;

    std::thread ending([&] { session.reset(); });
    // Outputs ended ahead of the delivery would be logged while the call still waits.
    const auto lookUntil = std::chrono::steady_clock::now() + 300ms;
    while (!logged("journal ended") && std::chrono::steady_clock::now() < lookUntil)
        std::this_thread::sleep_for(5ms);
    calls.release();
    ending.join();
    host.processMessages();

    const Texts log = calls.list();
    const auto at = [&](const std::string& call) {
        return std::find(log.begin(), log.end(), call) - log.begin();
    };
    ASSERT_LT(at("journal ended"), static_cast<std::ptrdiff_t>(log.size()));
    EXPECT_LT(at(kFirstValue), at("journal ended"));
    EXPECT_LT(at(kFirstValue), at("plant ended"));
    EXPECT_EQ(of("journal"),
              (Texts{"journal received 1.00", "journal not delivered: the program was quit 1.00"}));
    EXPECT_EQ(reported, reportedBefore);
}

// Ended for a quit while a value's call waits in the spreadsheet: End returns at once and
// the window's thread goes on; the outputs end only once that call has returned, the last
// made first, and then `ended` runs on the window's thread.
TEST_F(SessionTest, EndingForAQuitLeavesTheWindowsThreadFree) {
    launch();
    calls.holdAt(kFirstValue);
    receive("D1.00\r");
    ASSERT_TRUE(runUntil([&] { return calls.isHolding(); }));

    bool ended = false;
    session->End([&] { ended = true; });
    host.processMessages();
    EXPECT_FALSE(ended);
    EXPECT_FALSE(logged("journal end")) << "an output ended while the delivery's call waits";

    calls.release();
    ASSERT_TRUE(runUntil([&] { return ended; }));
    const Texts log = calls.list();
    const auto at = [&](const std::string& call) {
        return std::find(log.begin(), log.end(), call) - log.begin();
    };
    EXPECT_LT(at(kFirstValue), at("plant end"));
    EXPECT_LT(at("plant end"), at("journal end"));
    EXPECT_EQ(of("journal"),
              (Texts{"journal received 1.00", "journal not delivered: the program was quit 1.00",
                     "journal end"}));
}

} // namespace
} // namespace kelvara
