// The session without a window: what it hands to the records of readings and in which
// order its parts end, over a recorded spreadsheet whose value call can be held.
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
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace kelvara {

// Names the outcome in a failure's message.
void PrintTo(TickOutcome outcome, std::ostream* out) {
    static const char* const names[] = {"Waiting", "Dispatched", "Skipped", "FailedQuietly"};
    *out << names[static_cast<int>(outcome)];
}

namespace {

using namespace std::chrono_literals;

// Records of readings that log each call, and their own end, into the spreadsheet's log:
// "journal received 1.00", "journal delivered 1.00", "journal ended".
class RecordingRecords : public ReadingRecords {
public:
    RecordingRecords(CallLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~RecordingRecords() override { log_.record(name_ + " ended"); }

    RecordWait received(const RecordedReading& reading) override {
        log_.record(name_ + " received" + valuesOf(reading));
        return {};
    }
    void outcome(const RecordedReading& reading, const std::string& outcome) override {
        log_.record(name_ + " " + outcome + valuesOf(reading));
    }

private:
    static std::string valuesOf(const RecordedReading& reading) {
        std::string text;
        for (const std::string& value : reading.values)
            text += " " + value;
        return text;
    }

    CallLog& log_;
    const std::string name_;
};

// A session with the spreadsheet launched, a journal and a publisher, reading an X-Rite
// Single ("D1.00" and CR: the value stands at positions 2 to 5).
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Session::DeliveryBackEnds backEnds{std::make_unique<RecordingServer>(calls),
                                           std::make_unique<RecordingWindowSystem>(calls),
                                           hurriedClock()};
        session = std::make_unique<Session>(host, "Kelvara", std::move(backEnds), reports());
        session->setJournal(std::make_unique<RecordingRecords>(calls, "journal"));
        session->setPublisher(std::make_unique<RecordingRecords>(calls, "plant"));
        session->StartExcel();
        session->AutomationWhenIdle();
        host.processMessages();
        calls.clear();
        reported.clear();
    }
    void TearDown() override {
        calls.release();
        session.reset();
    }

    SessionReports reports() {
        const auto note = [this](const std::string& what) {
            return [this, what](const std::string& text) { reported.push_back(what + text); };
        };
        return {note("status: "),
                [this](bool enabled) { reported.push_back(enabled ? "excel on" : "excel off"); },
                note("failure: "),
                note("hold: "),
                [] {},
                [this] { reported.push_back("quit may proceed"); },
                [this] { reported.push_back("reading ended"); }};
    }

    void receive(const std::string& block) { session->PacketReceived(block, kXRiteSingle); }
    TickOutcome tick() {
        return session->Timing({kXRiteSingle, "X-Rite Single", kColorDirect, "Direct", 0});
    }
    // Runs what the session's threads post until `done` holds; false if it never does.
    bool runUntil(const std::function<bool()>& done) { return host.pumpUntil(done, 10s); }
    bool logged(const std::string& call) { return countOf(calls.list(), call) > 0; }
    std::vector<std::string> records() {
        std::vector<std::string> kept;
        for (const std::string& call : calls.list())
            if (call.rfind("journal ", 0) == 0)
                kept.push_back(call);
        return kept;
    }

    static constexpr const char* kFirstValue = "ActiveCell#1 put Value=1.00";

    CallLog calls;
    test::TestHost host;
    std::vector<std::string> reported;
    std::unique_ptr<Session> session;
};

// The next reading is cut only once the records have heard how the one on its way ended,
// so that each outcome belongs to its own reading.
TEST_F(SessionTest, AReadingCompleteWhileAnotherIsOnItsWayIsRecordedAfterThatOneEnds) {
    calls.holdAt(kFirstValue);
    receive("D1.00\r");
    ASSERT_EQ(tick(), TickOutcome::Dispatched);
    ASSERT_TRUE(runUntil([&] { return calls.isHolding(); }));

    receive("D2.00\r");
    EXPECT_EQ(tick(), TickOutcome::Waiting);
    calls.release();
    ASSERT_TRUE(runUntil([&] { return logged("journal delivered 1.00"); }));
    EXPECT_EQ(tick(), TickOutcome::Dispatched);
    ASSERT_TRUE(runUntil([&] { return logged("journal delivered 2.00"); }));

    EXPECT_EQ(records(),
              (std::vector<std::string>{"journal received 1.00", "journal delivered 1.00",
                                        "journal received 2.00", "journal delivered 2.00"}));
    EXPECT_EQ(cellValues(calls), (std::vector<std::string>{"1.00", "2.00"}));
}

// Ending while a value's call waits in the spreadsheet: the delivery ends first, once
// that call has returned, and only then the records; nothing the delivery had to say
// arrives afterwards.
TEST_F(SessionTest, EndsTheDeliveryBeforeTheRecordsAndReportsNothingAfterwards) {
    calls.holdAt(kFirstValue);
    receive("D1.00\r");
    ASSERT_EQ(tick(), TickOutcome::Dispatched);
    ASSERT_TRUE(runUntil([&] { return calls.isHolding(); }));
    host.processMessages();
    const std::vector<std::string> reportedBefore = reported;

    std::thread ending([&] { session.reset(); });
    // Records ended ahead of the delivery would be logged while the call still waits.
    const auto lookUntil = std::chrono::steady_clock::now() + 300ms;
    while (!logged("journal ended") && std::chrono::steady_clock::now() < lookUntil)
        std::this_thread::sleep_for(5ms);
    calls.release();
    ending.join();
    host.processMessages();

    const std::vector<std::string> log = calls.list();
    const auto at = [&](const std::string& call) {
        return std::find(log.begin(), log.end(), call) - log.begin();
    };
    ASSERT_LT(at("journal ended"), static_cast<std::ptrdiff_t>(log.size()));
    EXPECT_LT(at(kFirstValue), at("journal ended"));
    EXPECT_LT(at(kFirstValue), at("plant ended"));
    EXPECT_EQ(records(), (std::vector<std::string>{"journal received 1.00", "journal ended"}));
    EXPECT_EQ(reported, reportedBefore);
}

} // namespace
} // namespace kelvara
