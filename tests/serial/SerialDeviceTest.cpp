// The serial device: read time-outs and waking, on a real line.
#include "comthread/SerialDevice.h"

#include "InstrumentEnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kelvara {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class SerialDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = openSerialDevice("COM1");
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->configureLine(LineSettings{}).step, ConfigResult::ok);
    }
    // Built before SetUp() opens "COM1", and declared before the device so that the device is
    // destroyed first, while its line still exists.
    std::unique_ptr<test::InstrumentEnd> line = test::makeInstrumentEnd();
    std::unique_ptr<SerialDevice> device;
};

TEST_F(SerialDeviceTest, AnIdleReadEndsEmptyAfterItsTotalTimeout) {
    // Timeout 50 gives q = 6: an idle read of 10 bytes lasts 6 * 10 + 50 = 110 ms.
    device->configureReadTimeouts({6, 6, 50});
    char buffer[10];
    const auto start = Clock::now();
    const ReadResult result = device->read(buffer, sizeof buffer);
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(result.outcome, ReadResult::data);
    EXPECT_EQ(result.count, 0u);
    EXPECT_GE(elapsed, 110ms);
    EXPECT_LT(elapsed, 2s);
}

TEST_F(SerialDeviceTest, AReadEndsAtTheIntervalTimeoutAfterTheLastByte) {
    // The total limit here is 1000 * 80 + 1000 = 81000 ms, so only the 20 ms interval can end
    // these reads in time. The 5 ms pause falls inside it and joins "ab" to "cd"; the 200 ms pause
    // exceeds it and leaves "late" to the next read.
    device->configureReadTimeouts({20, 1000, 1000});
    char buffer[80];
    std::thread instrument([&] {
        line->send("ab");
        std::this_thread::sleep_for(5ms);
        line->send("cd");
        std::this_thread::sleep_for(200ms);
        line->send("late");
    });
    const ReadResult first = device->read(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, first.count), "abcd");
    // This read starts on a silent line and must still wait for "late": the interval counts only
    // from a received byte.
    const ReadResult second = device->read(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, second.count), "late");
    instrument.join();
}

TEST_F(SerialDeviceTest, WakingEndsAPendingReadAndEveryLaterOne) {
    // Left alone, a read of 80 bytes would last 11 * 80 + 60000 = 60880 ms, so a prompt end can
    // only come from the wake.
    device->configureReadTimeouts({11, 11, 60000});
    char buffer[80];
    std::thread closer([&] {
        std::this_thread::sleep_for(50ms);
        device->wakeRead();
    });
    EXPECT_EQ(device->read(buffer, sizeof buffer).outcome, ReadResult::woken);
    closer.join();
    // No second wakeRead() is made: the first one has to stay in force for reads that begin after
    // it.
    EXPECT_EQ(device->read(buffer, sizeof buffer).outcome, ReadResult::woken);
}

TEST_F(SerialDeviceTest, AZeroByteReadEndsAtOnce) {
    // With no bytes to multiply, the total limit would still be 11 * 0 + 60000 ms, so ending
    // within a second shows that the time-outs are not waited for.
    device->configureReadTimeouts({11, 11, 60000});
    char buffer[1];
    const auto start = Clock::now();
    const ReadResult result = device->read(buffer, 0);
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_EQ(result.outcome, ReadResult::data);
    EXPECT_EQ(result.count, 0u);
}

} // namespace
} // namespace kelvara
