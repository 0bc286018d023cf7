// The session on a real line (a pseudo-terminal), with no spreadsheet launched: past the
// most readings that may wait for it, the bytes wait in the port, and none is lost.
#include "PseudoTerminal.h"
#include "RecordingBackends.h"
#include "TestHost.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"
#include "session/Session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kelvara {
namespace {

using namespace std::chrono_literals;

// Counts the readings it is given.
class CountingOutput : public ReadingOutput {
public:
    explicit CountingOutput(std::atomic<std::size_t>& taken) : taken_(taken) {}
    Kept take(const Reading&, const Kept&) override {
        ++taken_;
        return {};
    }
    void outcome(const Reading&, const std::string&) override {}

private:
    std::atomic<std::size_t>& taken_;
};

TEST(SessionLineTest, AFullSpreadsheetQueueLeavesTheBytesInThePort) {
    constexpr std::size_t kReadings = SpreadsheetOutput::kMostWaiting + 100;
    CallLog calls;
    test::TestHost host;
    test::PseudoTerminal line;
    std::string hold;
    std::atomic<std::size_t> taken{0};
    SessionReports reports{[](const std::string&) {},
                           [](bool) {},
                           [](const std::string&) {},
                           [&](const std::string& text) { hold = text; },
                           [] {},
                           [] {}};
    Session session(host, "Kelvara",
                    {std::make_unique<RecordingServer>(calls),
                     std::make_unique<RecordingWindowSystem>(calls), hurriedClock()},
                    reports);
    session.setOutput(OutputSlot::Journal, std::make_unique<CountingOutput>(taken));
    session.Port().OnPacketReceived = [&](TComThread*, std::string& block) {
        session.PacketReceived(block, {kXRiteSingle, kColorDirect});
    };
    ASSERT_TRUE(session.Start(1, line.path()));

    // An X-Rite Single ends each reading with CR: "D1.00" and CR, six bytes. Its writes
    // wait while the port is not read; a hang-up ends them.
    struct Instrument {
        std::thread thread;
        test::PseudoTerminal& line;
        ~Instrument() {
            if (thread.joinable()) {
                line.closeMaster();
                thread.join();
            }
        }
    } instrument{std::thread([&] {
                     try {
                         for (std::size_t n = 0; n < kReadings; ++n)
                             line.send("D1.00\r");
                     } catch (const std::exception&) {
                     }
                 }),
                 line};
    const auto runUntil = [&](const std::function<bool()>& done) {
        return host.pumpUntil(done, 20s);
    };
    ASSERT_TRUE(runUntil([&] { return taken >= SpreadsheetOutput::kMostWaiting; }));
    host.pumpUntil([] { return false; }, 500ms); // the port is read no more
    EXPECT_LT(taken.load(), kReadings);
    EXPECT_NE(hold.find("the instrument's data waits in the port"), std::string::npos) << hold;

    session.Reset(); // the readings waiting are given up: the port is read again
    EXPECT_TRUE(runUntil([&] { return taken == kReadings; })) << taken;
    instrument.thread.join();
    session.Stop();
}

} // namespace
} // namespace kelvara
