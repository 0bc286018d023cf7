// The serial component against real pseudo-terminals.
#include "comthread/ComThread.h"

#include "InstrumentEnd.h"
#include "SerialPlatform.h"
#include "TestHost.h"
#include "common/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kelvara {
namespace {

using test::InstrumentEnd;
using test::TestHost;
using namespace std::chrono_literals;

// A component on COM1 and the instrument's end of the same line. Received blocks reach the handler
// only while the host is pumped, so a test sends, pumps until a condition holds, then looks at the
// blocks.
class ComThreadTest : public ::testing::Test {
protected:
    // Opens COM1 with a handler that records every block.
    void openRecording() {
        // Assigned before ComInit, because the receive thread keeps the handler it was started
        // with.
        com.OnPacketReceived = [this](TComThread* sender, std::string& buffer) {
            EXPECT_EQ(sender, &com);
            // Copied, since the buffer is the receive thread's own text.
            blocks.push_back(buffer);
        };
        com.SetPort(1);
        com.ComInit();
        ASSERT_TRUE(com.PortOpen()) << com.LastError();
    }

    // Joins the blocks for tests that care only about the bytes: where a block ends depends on
    // timing as well as on size.
    std::string received() const {
        std::string all;
        for (const auto& block : blocks)
            all += block;
        return all;
    }

    std::unique_ptr<InstrumentEnd> line = test::makeInstrumentEnd();
    TestHost host;
    // Declared after the host and the line, so it is destroyed before both; it holds on to the
    // host it was given.
    TComThread com{host};
    std::vector<std::string> blocks;
};

// Other tests lean on these values: the block sizes below come from the packet size of 80, and the
// stop bit test starts from 8 data bits.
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
    // The length is given because the literal would otherwise end at its first zero byte. CR and
    // LF are included because a terminal that is not in raw mode may translate them.
    const std::string bytes("a\0b\0\0c\r\n\xff", 9);
    line->send(bytes);
    ASSERT_TRUE(host.pumpUntil([&] { return received().size() >= bytes.size(); }));
    EXPECT_EQ(received(), bytes);
}

TEST_F(ComThreadTest, BlocksEndAfterTheIntervalTimeoutAndAtThePacketSize) {
    openRecording();
    line->send(std::string(200, 'x'));
    ASSERT_TRUE(host.pumpUntil([&] { return received().size() >= 200; }));
    // 200 bytes make 80 + 80 + 40: the first two blocks end at the packet size, the last one when
    // no more bytes come.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].size(), 80u);
    EXPECT_EQ(blocks[1].size(), 80u);
    EXPECT_EQ(blocks[2].size(), 40u);

    // A pause longer than the interval time-out (11 ms) ends a block.
    blocks.clear();
    line->send("12345");
    // Without the pause the two texts could arrive as one block of 8 bytes, far below the packet
    // size.
    std::this_thread::sleep_for(100ms);
    line->send("678");
    ASSERT_TRUE(host.pumpUntil([&] { return received().size() >= 8; }));
    EXPECT_EQ(blocks, (std::vector<std::string>{"12345", "678"}));
}

TEST_F(ComThreadTest, RefusesSettingsTheDeviceCannotTake) {
    struct Case {
        const char* name;
        std::function<void()> set;
    } cases[] = {{"9 data bits", [&] { com.SetDataBits(9); }},
                 {"an unknown parity", [&] { com.SetParity(static_cast<TParity>(5)); }}};
    for (const Case& c : cases) {
        // Both settings go back to good values first, so that each case has a single bad one;
        // otherwise the 9 data bits would still be set when the parity is tried.
        com.SetDataBits(8);
        com.SetParity(TParity::none);
        c.set();
        com.SetPort(1);
        // The setters took the bad value without complaint; the refusal comes here, as an error
        // text and a closed port, not as an exception.
        com.ComInit();
        EXPECT_FALSE(com.PortOpen()) << c.name;
        EXPECT_EQ(com.LastError(), "SetCommState Failed.") << c.name;
        EXPECT_FALSE(com.HasReceiveThread()) << c.name;
    }
}

TEST_F(ComThreadTest, ASecondOpenerIsRefused) {
    if (!test::platformRefusesASecondOpener())
        GTEST_SKIP() << "Wine opens a COM port for a second opener; only Windows refuses it";
    openRecording();
    TestHost otherHost;
    TComThread other(otherHost);
    other.SetPort(1);
    other.ComInit();
    EXPECT_FALSE(other.PortOpen());
    EXPECT_EQ(other.LastError(), "Comport Unavailable.");
    // The device layer refuses as well, not only the component.
    EXPECT_EQ(openSerialDevice("COM1"), nullptr);

    com.ComClose();
    // The port number set earlier is still in place, so once the first owner has closed, a second
    // ComInit is enough.
    other.ComInit();
    EXPECT_TRUE(other.PortOpen()) << other.LastError();
}

// Runs `set` and returns the message it raised, or "" when it raised nothing.
std::string messageOf(const std::function<void()>& set) {
    // Only the program's own Exception is caught; another type would leave the test and fail it.
    try {
        set();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

TEST_F(ComThreadTest, OneAndAHalfStopBitsAreRefusedWithMoreThanFiveDataBits) {
    const std::string invalid = "1.5 Stop Bits with 6,7, or 8 Data Bits is an invalid combination";
    // This combination is checked in the setter itself, against the default 8 data bits, and a
    // refused value leaves the old one standing.
    EXPECT_EQ(messageOf([&] { com.SetStopBits(TStopBits::s1_5); }), invalid);
    EXPECT_EQ(com.StopBits(), TStopBits::s1);

    com.SetDataBits(5);
    EXPECT_EQ(messageOf([&] { com.SetStopBits(TStopBits::s1_5); }), "");
    // The same rule from the other side: with 1.5 stop bits set, it is now the data bits that are
    // refused, and 5 stays.
    for (unsigned bits : {6u, 7u, 8u})
        EXPECT_EQ(messageOf([&] { com.SetDataBits(bits); }), invalid) << bits;
    EXPECT_EQ(com.DataBits(), 5u);
    // The check concerns only 6, 7 and 8, so 4 raises nothing here.
    EXPECT_EQ(messageOf([&] { com.SetDataBits(4); }), "");
}

TEST_F(ComThreadTest, PortAndPacketSizeAreRefusedWhileAReceiveThreadExists) {
    openRecording();
    EXPECT_EQ(messageOf([&] { com.SetPort(2); }), "Port can only be set before ComInit()!");
    EXPECT_EQ(messageOf([&] { com.SetPacketSize(10); }),
              "Packet Size can only be set before ComInit()!");
    EXPECT_EQ(com.Port(), 1u);
    EXPECT_EQ(com.PacketSize(), 80u);

    // The close removes the receive thread, and with it the reason to refuse.
    com.ComClose();
    EXPECT_EQ(messageOf([&] { com.SetPort(2); }), "");
    EXPECT_EQ(messageOf([&] { com.SetPacketSize(10); }), "");
    EXPECT_EQ(com.Port(), 2u);
    EXPECT_EQ(com.PacketSize(), 10u);
}

TEST_F(ComThreadTest, WriteSendsTheBytesAndNothingForAnEmptyText) {
    openRecording();
    // The two writes that must send nothing come first: a byte from either would stand ahead of
    // "*2\r" in what the far end receives. In the second, the length of 0 overrules the text.
    com.Write("");
    com.Write("abc", 0);
    com.Write(std::string("*2\r"));
    EXPECT_EQ(line->receive(3), "*2\r");
}

// A line that takes nothing more (here: its far end reads nothing and its buffer is full)
// fails the write after a while, with the system's code, instead of holding the program.
TEST_F(ComThreadTest, AWriteTheLineDoesNotTakeFailsInsteadOfWaiting) {
    openRecording();
    // One MiB, meant to be far more than the line can buffer while nobody reads at the far end.
    const std::string block(1 << 20, 'x');
    EXPECT_EQ(messageOf([&] { com.Write(block); }),
              "Send Error: " + std::to_string(test::writeTimedOutErrorCode()));
}

// The close handles no events while the receive thread waits for the main thread: the
// block waiting is dropped, and the hand-off that runs afterwards delivers nothing.
TEST_F(ComThreadTest, CloseWhileABlockWaitsInTheHandOffEndsItWithoutEvents) {
    openRecording();
    line->send("waiting");
    // Returns with the block still waiting, because nothing has been pumped. The close then has to
    // end that wait itself: the main thread is inside ComClose and cannot take the block.
    ASSERT_TRUE(host.waitForHandOff());
    com.ComClose();
    EXPECT_FALSE(com.HasReceiveThread());
    // Lets a hand-off that is still queued run after the close, when it must find nothing to
    // deliver.
    host.processMessages();
    EXPECT_TRUE(blocks.empty());
    EXPECT_TRUE(host.failures().empty());
    openRecording(); // the port was released whole
}

TEST_F(ComThreadTest, AHeldReceiverReadsNothingMoreUntilReleased) {
    // The handler holds the receiver after each block, as a receiver without room would.
    com.OnPacketReceived = [this](TComThread*, std::string& buffer) {
        blocks.push_back(buffer);
        // Set inside the handler, while the receive thread still waits for it to return, so the
        // hold is in force before the next read.
        com.HoldReceiving(true);
    };
    com.SetPort(1);
    com.ComInit();
    line->send("one");
    ASSERT_TRUE(host.pumpUntil([&] { return blocks.size() == 1; }));
    line->send("two");
    // The condition is never true, so this pumps for the full 200 ms; its result is ignored
    // because the time-out is expected.
    host.pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(blocks, std::vector<std::string>{"one"});

    // "two" stayed in the line during the hold and is read now, not lost. The handler then holds
    // again, so the close below meets a held receiver.
    com.HoldReceiving(false);
    ASSERT_TRUE(host.pumpUntil([&] { return blocks.size() == 2; }));
    EXPECT_EQ(blocks[1], "two");
    com.ComClose(); // ends the hold too
    EXPECT_FALSE(com.HasReceiveThread());
}

TEST_F(ComThreadTest, ComInitOnAnOpenPortReopensIt) {
    openRecording();
    // No ComClose is needed before this; the handler is taken over anew and receives as before.
    com.ComInit();
    ASSERT_TRUE(com.PortOpen());
    line->send("again");
    ASSERT_TRUE(host.pumpUntil([&] { return received() == "again"; }));
}

TEST_F(ComThreadTest, AHandlerAssignedWhileOpenWaitsForTheNextComInit) {
    openRecording();
    std::vector<std::string> late;
    com.OnPacketReceived = [&](TComThread*, std::string& buffer) { late.push_back(buffer); };
    line->send("one");
    // "one" still goes to the recording handler, although the property already names the new one.
    ASSERT_TRUE(host.pumpUntil([&] { return received() == "one"; }));
    EXPECT_TRUE(late.empty());

    com.ComInit();
    line->send("two");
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
    line->send("abc");
    ASSERT_TRUE(host.pumpUntil([&] { return seen != nullptr; }));
    // The handler works on the thread's text in place, so the "!" it adds is found there
    // afterwards.
    EXPECT_EQ(seen, &com.ReadThread()->Packet());
    EXPECT_EQ(com.ReadThread()->Packet(), "abc!");
}

TEST_F(ComThreadTest, AHangUpEndsTheReceiveThreadWithOneReadError) {
    openRecording();
    if (!line->hangUp())
        GTEST_SKIP() << "the far end of this line cannot be hung up from inside the test";
    // An ended thread is still there to be asked: ReadThread() stays usable until ComClose, which
    // is what removes it.
    ASSERT_TRUE(host.pumpUntil([&] { return !com.ReadThread()->Running(); }));
    ASSERT_EQ(host.failures().size(), 1u);
    EXPECT_EQ(host.failures()[0], "Read Error: " + std::to_string(test::hangUpErrorCode()));
    // The read error ends only the receiving; the port stays open until its owner closes it.
    EXPECT_TRUE(com.PortOpen());
    com.ComClose(); // returns at once: the thread has ended
    EXPECT_FALSE(com.HasReceiveThread());
}

TEST_F(ComThreadTest, AnExceptionFromTheHandlerEndsTheReceiveThread) {
    com.OnPacketReceived = [](TComThread*, std::string&) { throw Exception("handler failed"); };
    com.SetPort(1);
    com.ComInit();
    line->send("x");
    ASSERT_TRUE(host.pumpUntil([&] { return !com.ReadThread()->Running(); }));
    // The exception does not surface in the pumping code: the host records its message as a
    // failure, and the thread ends.
    EXPECT_EQ(host.failures(), std::vector<std::string>{"handler failed"});
    // Sending does not depend on the receive thread, so the open port still writes.
    com.Write("still works");
    EXPECT_EQ(line->receive(11), "still works");
}

} // namespace
} // namespace kelvara
