/*
 * Checks how the operator's text for a broker becomes the URI given to the client, or is turned
 * down with a reason. Every row of one table goes through expectRead, which parses the text and
 * judges address and error separately.
 */
#include "plant/BrokerAddress.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

struct AddressCase {
    const char* text;
    const char* uri;   // nullptr: no address
    const char* error; // part of the error; nullptr: none
};

void expectRead(const AddressCase& c) {
    SCOPED_TRACE(c.text);
    const BrokerAddressParse parsed = parseBrokerAddress(c.text);
    // A row with both fields null, as "none" and the empty text have, must give neither an address
    // nor an error.
    if (c.uri) {
        // The assertion leaves expectRead before the next line can read a missing address; the
        // loop still goes on to the remaining rows.
        ASSERT_TRUE(parsed.address) << parsed.error;
        EXPECT_EQ(parsed.address->clientUri(), c.uri);
    } else {
        EXPECT_FALSE(parsed.address);
    }
    // A fragment is enough here, so "from 1 to 65535" serves ports 0, 65536, 18x3 and an empty one
    // alike, while null demands an empty error.
    if (c.error)
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    else
        EXPECT_EQ(parsed.error, "");
}

TEST(BrokerAddressTest, ReadsTheOperatorsText) {
    for (const AddressCase& c :
         {AddressCase{"mqtt://broker.plant", "tcp://broker.plant:1883", nullptr},
          AddressCase{"mqtts://broker.plant", "ssl://broker.plant:8883", nullptr},
          AddressCase{"mqtt://10.0.0.5:11883/", "tcp://10.0.0.5:11883", nullptr},
          AddressCase{"mqtts://[::1]:8883", "ssl://[::1]:8883", nullptr},
          AddressCase{"none", nullptr, nullptr}, AddressCase{"", nullptr, nullptr},
          AddressCase{"broker.plant:1883", nullptr, "write mqtt://host:1883"},
          AddressCase{"http://broker", nullptr, "write mqtt://host:1883"},
          AddressCase{"mqtt://", nullptr, "the host is missing"},
          AddressCase{"mqtt://host:0", nullptr, "from 1 to 65535"},
          AddressCase{"mqtt://host:65536", nullptr, "from 1 to 65535"},
          AddressCase{"mqtt://host:18x3", nullptr, "from 1 to 65535"},
          AddressCase{"mqtt://host:", nullptr, "from 1 to 65535"},
          AddressCase{"mqtt://user:pw@host", nullptr, "only a host and a port"},
          AddressCase{"mqtt://host/topic", nullptr, "only a host and a port"},
          AddressCase{"mqtt://ho st", nullptr, "may hold only letters"},
          AddressCase{"mqtt://[::1", nullptr, "in brackets"},
          AddressCase{"mqtt://[zz]", nullptr, "IPv6 address is not valid"}})
        expectRead(c);
}

} // namespace
} // namespace kelvara
