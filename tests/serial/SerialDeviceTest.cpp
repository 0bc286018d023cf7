// The POSIX serial device: read time-outs and waking, on a real pseudo-terminal.
#include "comthread/SerialDevice.h"

#include "PseudoTerminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace kelvara {
namespace {

using test::PseudoTerminal;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class SerialDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("KELVARA_COM2", pty.path().c_str(), 1);
        device = openSerialDevice("COM2");
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->configureLine(LineSettings{}).step, ConfigResult::ok);
    }
    void TearDown() override { ::unsetenv("KELVARA_COM2"); }

    PseudoTerminal pty;
    std::unique_ptr<SerialDevice> device;
};

TEST(SerialDeviceNames, MapToTheEnvironmentOrToTtyS) {
    ::unsetenv("KELVARA_COM9");
    // Without a mapping COM9 is /dev/ttyS8, which a test machine does not have.
    EXPECT_EQ(openSerialDevice("COM9"), nullptr);
    EXPECT_EQ(openSerialDevice("LPT1"), nullptr);
    EXPECT_EQ(openSerialDevice("COM"), nullptr);
}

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
    device->configureReadTimeouts({20, 1000, 1000});
    char buffer[80];
    std::thread instrument([&] {
        pty.send("ab");
        std::this_thread::sleep_for(5ms);
        pty.send("cd");
        std::this_thread::sleep_for(200ms);
        pty.send("late");
    });
    const ReadResult first = device->read(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, first.count), "abcd");
    const ReadResult second = device->read(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, second.count), "late");
    instrument.join();
}

TEST_F(SerialDeviceTest, WakingEndsAPendingReadAndEveryLaterOne) {
    device->configureReadTimeouts({11, 11, 60000});
    char buffer[80];
    std::thread closer([&] {
        std::this_thread::sleep_for(50ms);
        device->wakeRead();
    });
    EXPECT_EQ(device->read(buffer, sizeof buffer).outcome, ReadResult::woken);
    closer.join();
    EXPECT_EQ(device->read(buffer, sizeof buffer).outcome, ReadResult::woken);
}

TEST_F(SerialDeviceTest, AZeroByteReadEndsAtOnce) {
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
