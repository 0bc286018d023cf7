// What only a POSIX serial device shows: the terminal settings it leaves, the
// mapping of port names to devices, and the settings termios cannot express.
#include "comthread/ComThread.h"

#include "PseudoTerminal.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace kelvara {
namespace {

using test::PseudoTerminal;
using test::TestHost;

class PosixSerialTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("KELVARA_COM1", pty.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("KELVARA_COM1"); }

    void open() {
        com.SetPort(1);
        com.ComInit();
        ASSERT_TRUE(com.PortOpen()) << com.LastError();
    }

    PseudoTerminal pty;
    TestHost host;
    TComThread com{host};
};

TEST_F(PosixSerialTest, AppliesTheLineSettingsInRawMode) {
    // A pseudo-terminal keeps the speed, the stop bits and the parity kind (odd,
    // mark/space) as set, but always reports 8 data bits and parity disabled.
    struct Case {
        TParity parity;
        tcflag_t expected;
    } cases[] = {{TParity::none, 0},
                 {TParity::odd, PARODD},
                 {TParity::even, 0},
                 {TParity::mark, PARODD | CMSPAR},
                 {TParity::space, CMSPAR}};
    com.SetBaud(1200);
    com.SetDataBits(7);
    com.SetStopBits(TStopBits::s2);
    for (const Case& c : cases) {
        com.SetParity(c.parity);
        open();
        termios tio{};
        ASSERT_EQ(::tcgetattr(pty.master(), &tio), 0);
        EXPECT_EQ(tio.c_cflag & (PARODD | CMSPAR), c.expected) << static_cast<int>(c.parity);
        EXPECT_TRUE(tio.c_cflag & CSTOPB);
        EXPECT_EQ(::cfgetispeed(&tio), static_cast<speed_t>(B1200));
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw mode";
        EXPECT_EQ(tio.c_iflag & (ICRNL | IXON), 0u) << "raw mode";
        com.ComClose();
    }
}

TEST_F(PosixSerialTest, ChangesTheSpeedOfAnOpenPortAtOnce) {
    open();
    com.SetBaud(4800);
    termios tio{};
    ASSERT_EQ(::tcgetattr(pty.master(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B4800));
}

TEST_F(PosixSerialTest, RefusesWhatTermiosCannotExpress) {
    struct Case {
        const char* name;
        std::function<void()> set;
    } cases[] = {{"1.5 stop bits",
                  [&] {
                      com.SetDataBits(5);
                      com.SetStopBits(TStopBits::s1_5);
                  }},
                 {"a baud rate without a speed", [&] { com.SetBaud(1234); }}};
    for (const Case& c : cases) {
        com.SetStopBits(TStopBits::s1);
        com.SetDataBits(8);
        com.SetBaud(1200);
        c.set();
        com.SetPort(1);
        com.ComInit();
        EXPECT_FALSE(com.PortOpen()) << c.name;
        EXPECT_EQ(com.LastError(), "SetCommState Failed.") << c.name;
    }
}

TEST(PosixSerialNames, MapToTheEnvironmentOrToTtyS) {
    ::unsetenv("KELVARA_COM9");
    // Without a mapping COM9 is /dev/ttyS8, which a test machine does not have.
    EXPECT_EQ(openSerialDevice("COM9"), nullptr);
    EXPECT_EQ(openSerialDevice("LPT1"), nullptr);
    EXPECT_EQ(openSerialDevice("COM"), nullptr);
}

} // namespace
} // namespace kelvara
