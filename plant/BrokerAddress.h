#pragma once

#include <optional>
#include <string>

namespace kelvara {

// The plant's broker as the operator names it: mqtt://host[:port] (1883 unless given) or
// mqtts://host[:port] (TLS, 8883 unless given). The host is a name, an IPv4 address or an
// IPv6 address in brackets.
struct BrokerAddress {
    bool tls = false;
    std::string host;
    int port = 0;

    // As the client library takes it: tcp://host:port or ssl://host:port.
    std::string clientUri() const;
    // As the operator reads it: mqtt://host:port or mqtts://host:port.
    std::string text() const;
};

struct BrokerAddressParse {
    std::optional<BrokerAddress> address; // none for "none", and on error
    std::string error;                    // why the text is no broker address
};

// Reads the text of --broker or of the window's field. "none" (or nothing) switches
// publishing off; any other text that is not a broker address has an error that says why.
BrokerAddressParse parseBrokerAddress(const std::string& text);

} // namespace kelvara
