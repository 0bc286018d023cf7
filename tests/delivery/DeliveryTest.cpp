#include "delivery/Delivery.h"
#include "RecordingBackends.h"
#include "capture/DispatchReading.h"
#include "capture/InstrumentModel.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

using Calls = std::vector<std::string>;

// The window's delivery as the capture engine drives it: each value is written into the
// cell active at that moment before its key moves on, and every key waits its pause.
TEST(DeliveryTest, AFourColourReadingGoesValueByValueWithItsKeys) {
    CallLog log;
    int enterKeyChoice = 1;
    Delivery delivery(
        std::make_unique<RecordingServer>(log), std::make_unique<RecordingWindowSystem>(log),
        {[](const std::string&) {}, [](bool) {}}, [&] { return enterKeyChoice; },
        recordingSleep(log));
    delivery.StartExcel();
    log.calls.clear();

    DispatchReading("  1.45  0.12  0.45  0.78", kMacbethRd1151pb, kColorCmyk, delivery);
    delivery.Beep();

    const Calls put1 = {"app#1 put Visible=True", "app#1 get ActiveCell",
                        "ActiveCell#1 put Value=0.12"};
    Calls expected = put1;
    for (const char* step : {"sleep 500",
                             "key Right",
                             "app#1 put Visible=True",
                             "app#1 get ActiveCell",
                             "ActiveCell#2 put Value=0.45",
                             "sleep 500",
                             "key Right",
                             "app#1 put Visible=True",
                             "app#1 get ActiveCell",
                             "ActiveCell#3 put Value=0.78",
                             "sleep 500",
                             "key Right",
                             "app#1 put Visible=True",
                             "app#1 get ActiveCell",
                             "ActiveCell#4 put Value=1.45",
                             "sleep 500",
                             "key Tab",
                             "sleep 500",
                             "key Left",
                             "sleep 500",
                             "key Left",
                             "sleep 500",
                             "key Left",
                             "beep"}) {
        expected.push_back(step);
    }
    EXPECT_EQ(log.calls, expected);
}

TEST(DeliveryTest, AValueThatFailsPostsNoKey) {
    CallLog log;
    Delivery delivery(
        std::make_unique<RecordingServer>(log), std::make_unique<RecordingWindowSystem>(log),
        {[](const std::string&) {}, [](bool) {}}, [] { return 0; }, recordingSleep(log));

    EXPECT_THROW(DispatchReading("   1.234", kMacbethRd918, kColorDirect, delivery), EOleError);
    EXPECT_TRUE(log.calls.empty());
}

} // namespace
} // namespace kelvara
