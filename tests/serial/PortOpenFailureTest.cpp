// Ports that do not open: the component stays closed, says why, and shows the system's
// text when the line settings cannot be read. The platform picks the ports.
#include "comthread/ComThread.h"

#include "SerialPlatform.h"
#include "TestHost.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

using test::TestHost;

TEST(PortOpenFailure, APortWithoutADeviceLeavesTheComponentClosed) {
    const auto port = test::portWithoutDevice();
    TestHost host;
    TComThread com(host);
    com.SetPort(port->number());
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

TEST(PortOpenFailure, AFailedReadOfTheSettingsShowsTheSystemTextFirst) {
    for (const auto& port : test::portsWithUnreadableSettings()) {
        SCOPED_TRACE(port->number());
        TestHost host;
        TComThread com(host);
        com.SetPort(port->number());
        com.ComInit();
        EXPECT_FALSE(com.PortOpen());
        EXPECT_EQ(com.LastError(), "GetCommState Failed.");
        ASSERT_EQ(host.information.size(), 1u);
        EXPECT_EQ(host.information[0].caption, "GetLastError");
        EXPECT_EQ(host.information[0].text, systemErrorText(test::unreadableSettingsErrorCode()));
    }
}

} // namespace
} // namespace kelvara
