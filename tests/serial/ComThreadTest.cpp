// The serial component against real pseudo-terminals.
#include "comthread/ComThread.h"

#include "PseudoTerminal.h"
#include "TestHost.h"
#include "common/Exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <vector>

namespace kelvara {
namespace {

using test::PseudoTerminal;
using test::TestHost;
using namespace std::chrono_literals;

class ComThreadTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("KELVARA_COM1", pty.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("KELVARA_COM1"); }

    // Opens COM1 with a handler that records every block.
    void openRecording() {
        com.OnPacketReceived = [this](TComThread* sender, std::string& buffer) {
            EXPECT_EQ(sender, &com);
            blocks.push_back(buffer);
        };
        com.SetPort(1);
        com.ComInit();
        ASSERT_TRUE(com.PortOpen()) << com.LastError();
    }

    std::string received() const {
        std::string all;
        for (const auto& block : blocks)
            all += block;
        return all;
    }

    // Reads what the program sent, waiting up to a second for `count` bytes.
    std::string readFromLine(std::size_t count) const {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + 1s;
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd in = {pty.master(), POLLIN, 0};
            if (::poll(&in, 1, 50) == 1) {
                char chunk[256];
                const ssize_t n = ::read(pty.master(), chunk, sizeof chunk);
                if (n > 0)
                    bytes.append(chunk, static_cast<std::size_t>(n));
            }
        }
        return bytes;
    }

    PseudoTerminal pty;
    TestHost host;
    TComThread com{host};
    std::vector<std::string> blocks;
};

TEST_F(ComThreadTest, StartsWithTheComponentDefaults) {
    EXPECT_EQ(com.BufSize(), 128u);
    EXPECT_EQ(com.Baud(), 19200u);
    EXPECT_EQ(com.DataBits(), 8u);
    EXPECT_EQ(com.Parity(), TParity::none);
    EXPECT_EQ(com.StopBits(), TStopBits::s1);
    EXPECT_EQ(com.Port(), 1u);
    EXPECT_EQ(com.PacketSize(), 80u);
    EXPECT_EQ(com.Timeout(), 100u);
    EXPECT_FALSE(com.PortOpen());
    EXPECT_EQ(com.LastError(), "");
    EXPECT_FALSE(com.HasReceiveThread());
}

TEST_F(ComThreadTest, DeliversBytesInOrderWithZeroBytesIntact) {
    openRecording();
    const std::string bytes("a\0b\0\0c\r\n\xff", 9);
    pty.send(bytes);
    ASSERT_TRUE(host.pumpUntil([&] { return received().size() >= bytes.size(); }));
    EXPECT_EQ(received(), bytes);
}

TEST_F(ComThreadTest, BlocksEndAfterTheIntervalTimeoutAndAtThePacketSize) {
    openRecording();
    pty.send(std::string(200, 'x'));
    ASSERT_TRUE(host.pumpUntil([&] { return received().size() >= 200; }));
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].size(), 80u);
    EXPECT_EQ(blocks[1].size(), 80u);
    EXPECT_EQ(blocks[2].size(), 40u);

    // A pause longer than the interval time-out (11 ms) ends a block.
    blocks.clear();
    pty.send("12345");
    std::this_thread::sleep_for(100ms);
    pty.send("678");
    ASSERT_TRUE(host.pumpUntil([&] { return received().size() >= 8; }));
    EXPECT_EQ(blocks, (std::vector<std::string>{"12345", "678"}));
}

TEST_F(ComThreadTest, AppliesTheLineSettingsToTheDevice) {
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
        openRecording();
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

TEST_F(ComThreadTest, RefusesSettingsTheDeviceCannotTake) {
    struct Case {
        const char* name;
        std::function<void()> set;
    } cases[] = {{"9 data bits", [&] { com.SetDataBits(9); }},
                 {"an unknown parity", [&] { com.SetParity(static_cast<TParity>(5)); }},
                 {"a baud rate without a speed", [&] { com.SetBaud(1234); }}};
    for (const Case& c : cases) {
        com.SetDataBits(8);
        com.SetParity(TParity::none);
        com.SetBaud(1200);
        c.set();
        com.SetPort(1);
        com.ComInit();
        EXPECT_FALSE(com.PortOpen()) << c.name;
        EXPECT_EQ(com.LastError(), "SetCommState Failed.") << c.name;
    }
}

TEST_F(ComThreadTest, ChangesTheLineSettingsOfAnOpenPort) {
    openRecording();
    com.SetBaud(4800);
    termios tio{};
    ASSERT_EQ(::tcgetattr(pty.master(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B4800));
}

TEST_F(ComThreadTest, OneAndAHalfStopBitsFailAsAConfigurationFailure) {
    com.SetDataBits(5);
    com.SetStopBits(TStopBits::s1_5);
    com.SetPort(1);
    com.ComInit();
    EXPECT_FALSE(com.PortOpen());
    EXPECT_EQ(com.LastError(), "SetCommState Failed.");
    EXPECT_FALSE(com.HasReceiveThread());
}

TEST_F(ComThreadTest, AMissingDeviceLeavesTheComponentClosed) {
    ::setenv("KELVARA_COM1", "/nonexistent/device", 1);
    com.SetPort(1);
    com.ComInit();
    EXPECT_FALSE(com.PortOpen());
    EXPECT_EQ(com.LastError(), "Comport Unavailable.");
    EXPECT_FALSE(com.HasReceiveThread());
    EXPECT_NO_THROW(com.SetPort(2));
    EXPECT_NO_THROW(com.ComClose());
    EXPECT_NO_THROW(com.Purge());

    com.Write("*2\r");
    EXPECT_EQ(com.LastError(), "Com not initialized.");
    EXPECT_FALSE(com.PortOpen());
}

TEST_F(ComThreadTest, AFailedReadOfTheSettingsIsShownAndReported) {
    ::setenv("KELVARA_COM1", "/dev/null", 1);
    com.SetPort(1);
    com.ComInit();
    EXPECT_FALSE(com.PortOpen());
    EXPECT_EQ(com.LastError(), "GetCommState Failed.");
    ASSERT_EQ(host.information.size(), 1u);
    EXPECT_EQ(host.information[0].caption, "GetLastError");
    EXPECT_EQ(host.information[0].text, systemErrorText(ENOTTY));
}

TEST_F(ComThreadTest, ASecondOpenerIsRefused) {
    openRecording();
    TestHost otherHost;
    TComThread other(otherHost);
    other.SetPort(1);
    other.ComInit();
    EXPECT_FALSE(other.PortOpen());
    EXPECT_EQ(other.LastError(), "Comport Unavailable.");
    EXPECT_EQ(openSerialDevice("COM1"), nullptr);

    com.ComClose();
    other.ComInit();
    EXPECT_TRUE(other.PortOpen()) << other.LastError();
}

// Runs `set` and returns the message it raised, or "" when it raised nothing.
std::string messageOf(const std::function<void()>& set) {
    try {
        set();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

TEST_F(ComThreadTest, OneAndAHalfStopBitsAreRefusedWithMoreThanFiveDataBits) {
    const std::string invalid = "1.5 Stop Bits with 6,7, or 8 Data Bits is an invalid combination";
    EXPECT_EQ(messageOf([&] { com.SetStopBits(TStopBits::s1_5); }), invalid);
    EXPECT_EQ(com.StopBits(), TStopBits::s1);

    com.SetDataBits(5);
    EXPECT_EQ(messageOf([&] { com.SetStopBits(TStopBits::s1_5); }), "");
    for (unsigned bits : {6u, 7u, 8u})
        EXPECT_EQ(messageOf([&] { com.SetDataBits(bits); }), invalid) << bits;
    EXPECT_EQ(com.DataBits(), 5u);
    EXPECT_EQ(messageOf([&] { com.SetDataBits(4); }), "");
}

TEST_F(ComThreadTest, PortAndPacketSizeAreRefusedWhileAReceiveThreadExists) {
    openRecording();
    EXPECT_EQ(messageOf([&] { com.SetPort(2); }), "Port can only be set before ComInit()!");
    EXPECT_EQ(messageOf([&] { com.SetPacketSize(10); }),
              "Packet Size can only be set before ComInit()!");
    EXPECT_EQ(com.Port(), 1u);
    EXPECT_EQ(com.PacketSize(), 80u);

    com.ComClose();
    EXPECT_EQ(messageOf([&] { com.SetPort(2); }), "");
    EXPECT_EQ(messageOf([&] { com.SetPacketSize(10); }), "");
    EXPECT_EQ(com.Port(), 2u);
    EXPECT_EQ(com.PacketSize(), 10u);
}

TEST_F(ComThreadTest, WriteSendsTheBytesAndNothingForAnEmptyText) {
    openRecording();
    com.Write("");
    com.Write("abc", 0);
    com.Write(std::string("*2\r"));
    EXPECT_EQ(readFromLine(3), "*2\r");
}

TEST_F(ComThreadTest, CloseWhileABlockWaitsInTheHandOffDeliversNothing) {
    openRecording();
    pty.send("waiting");
    ASSERT_TRUE(host.waitForHandOff());
    com.ComClose();
    EXPECT_TRUE(blocks.empty());
    EXPECT_FALSE(com.HasReceiveThread());
    EXPECT_TRUE(host.failures().empty());
}

TEST_F(ComThreadTest, ASecondCloseDuringTheFirstTouchesNothing) {
    openRecording();
    int nestedCloses = 0;
    host.onProcessMessages = [&] {
        if (nestedCloses++ == 0)
            com.ComClose();
    };
    com.ComClose();
    host.onProcessMessages = nullptr;
    EXPECT_GE(nestedCloses, 1);
    EXPECT_FALSE(com.HasReceiveThread());
    openRecording(); // the port was released whole
}

TEST_F(ComThreadTest, ComInitOnAnOpenPortReopensIt) {
    openRecording();
    com.ComInit();
    ASSERT_TRUE(com.PortOpen());
    pty.send("again");
    ASSERT_TRUE(host.pumpUntil([&] { return received() == "again"; }));
}

TEST_F(ComThreadTest, AHandlerAssignedWhileOpenWaitsForTheNextComInit) {
    openRecording();
    std::vector<std::string> late;
    com.OnPacketReceived = [&](TComThread*, std::string& buffer) { late.push_back(buffer); };
    pty.send("one");
    ASSERT_TRUE(host.pumpUntil([&] { return received() == "one"; }));
    EXPECT_TRUE(late.empty());

    com.ComInit();
    pty.send("two");
    ASSERT_TRUE(host.pumpUntil([&] { return !late.empty(); }));
    EXPECT_EQ(late, std::vector<std::string>{"two"});
}

TEST_F(ComThreadTest, TheHandlerGetsTheThreadsOwnText) {
    std::string* seen = nullptr;
    com.OnPacketReceived = [&](TComThread*, std::string& buffer) {
        seen = &buffer;
        buffer += "!";
    };
    com.SetPort(1);
    com.ComInit();
    pty.send("abc");
    ASSERT_TRUE(host.pumpUntil([&] { return seen != nullptr; }));
    EXPECT_EQ(seen, &com.ReadThread()->Packet());
    EXPECT_EQ(com.ReadThread()->Packet(), "abc!");
}

TEST_F(ComThreadTest, AHangUpEndsTheReceiveThreadWithOneReadError) {
    openRecording();
    pty.closeMaster();
    ASSERT_TRUE(host.pumpUntil([&] { return !com.ReadThread()->Running(); }));
    EXPECT_EQ(host.failures(), std::vector<std::string>{"Read Error: " + std::to_string(EIO)});
    EXPECT_TRUE(com.PortOpen());
    com.ComClose(); // returns at once: the thread has ended
    EXPECT_FALSE(com.HasReceiveThread());
}

TEST_F(ComThreadTest, AnExceptionFromTheHandlerEndsTheReceiveThread) {
    com.OnPacketReceived = [](TComThread*, std::string&) { throw Exception("handler failed"); };
    com.SetPort(1);
    com.ComInit();
    pty.send("x");
    ASSERT_TRUE(host.pumpUntil([&] { return !com.ReadThread()->Running(); }));
    EXPECT_EQ(host.failures(), std::vector<std::string>{"handler failed"});
    com.Write("still works");
    EXPECT_EQ(readFromLine(11), "still works");
}

} // namespace
} // namespace kelvara
