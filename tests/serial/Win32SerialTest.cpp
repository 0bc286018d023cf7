// What only the Windows serial device shows: ports that are not there, and a port
// whose line settings cannot be read (under Wine, COM3 and COM12 are mapped to /dev/null).
#include "comthread/ComThread.h"

#include "TestHost.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

using test::TestHost;

constexpr int kErrorInvalidHandle = 6; // what /dev/null answers GetCommState with

TEST(Win32Serial, APortThatIsNotThereLeavesTheComponentClosed) {
    TestHost host;
    TComThread com(host);
    com.SetPort(7);
    com.ComInit();
    EXPECT_FALSE(com.PortOpen());
    EXPECT_EQ(com.LastError(), "Comport Unavailable.");
    EXPECT_FALSE(com.HasReceiveThread());
    com.Write("*2\r");
    EXPECT_EQ(com.LastError(), "Com not initialized.");
}

// COM12 is mapped to /dev/null as well: a port above COM9 opens like the first nine.
TEST(Win32Serial, AFailedGetCommStateShowsTheSystemTextFirst) {
    for (int port : {3, 12}) {
        SCOPED_TRACE(port);
        TestHost host;
        TComThread com(host);
        com.SetPort(port);
        com.ComInit();
        EXPECT_FALSE(com.PortOpen());
        EXPECT_EQ(com.LastError(), "GetCommState Failed.");
        ASSERT_EQ(host.information.size(), 1u);
        EXPECT_EQ(host.information[0].caption, "GetLastError");
        EXPECT_EQ(host.information[0].text, systemErrorText(kErrorInvalidHandle));
    }
}

} // namespace
} // namespace kelvara
