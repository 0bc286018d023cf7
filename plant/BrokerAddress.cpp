/*
 * Turns the operator's text for a broker into an address, and an address back into its two
 * spellings. The scheme is taken off first and sets TLS and the default port; the rest is then
 * split into host and port, and each is checked. A failed check returns its reason as text, which
 * the parser wraps in one message, and an empty reason means success.
 */
#include "plant/BrokerAddress.h"

#include <cctype>

namespace kelvara {
namespace {

BrokerAddressParse failed(const std::string& why) {
    return {std::nullopt, why};
}

// Unsigned, because std::isalnum is undefined for a negative char, which a byte outside ASCII may
// be.
bool hostCharacter(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_';
}

// "host", "host:port", "[v6]" or "[v6]:port", into the address.
std::string readHostAndPort(const std::string& text, BrokerAddress& address) {
    std::string rest;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos || close == 1)
            return "an IPv6 address must be written in brackets, [::1]";
        // The brackets stay in the host, so that a port can follow it unambiguously. In "[::1]"
        // the closing bracket is at 4, and the loop checks the three characters "::1".
        address.host = text.substr(0, close + 1);
        for (const char c : address.host.substr(1, close - 1)) {
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return "the IPv6 address is not valid";
        }
        rest = text.substr(close + 1);
    } else {
        const auto colon = text.find(':');
        address.host = text.substr(0, colon);
        rest = colon == std::string::npos ? std::string() : text.substr(colon);
        if (address.host.empty())
            return "the host is missing";
        for (const char c : address.host) {
            if (!hostCharacter(static_cast<unsigned char>(c)))
                return "the host name may hold only letters, digits, '-', '.' and '_'";
        }
    }
    if (rest.empty())
        return {};
    // The colon counts in the size, so at most five digits pass and the number built below cannot
    // exceed 99999, well within an int.
    if (rest.front() != ':' || rest.size() == 1 || rest.size() > 6)
        return "the port must be a number from 1 to 65535";
    int port = 0;
    for (const char c : rest.substr(1)) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return "the port must be a number from 1 to 65535";
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535)
        return "the port must be a number from 1 to 65535";
    address.port = port;
    return {};
}

} // namespace

std::string BrokerAddress::clientUri() const {
    return (tls ? "ssl://" : "tcp://") + host + ':' + std::to_string(port);
}

std::string BrokerAddress::text() const {
    return (tls ? "mqtts://" : "mqtt://") + host + ':' + std::to_string(port);
}

BrokerAddressParse parseBrokerAddress(const std::string& text) {
    if (text.empty() || text == "none")
        return {};
    BrokerAddress address;
    std::string rest;
    if (text.rfind("mqtt://", 0) == 0) {
        rest = text.substr(7);
    } else if (text.rfind("mqtts://", 0) == 0) {
        address.tls = true;
        rest = text.substr(8);
    } else {
        return failed("'" + text + "' is no broker address: write mqtt://host:1883, " +
                      "mqtts://host:8883 or none");
    }
    if (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    if (rest.find_first_of("/@?#") != std::string::npos)
        return failed("'" + text + "' is no broker address: it may name only a host and a port");
    // Set before the split, which overwrites the port only when the text gives one.
    address.port = address.tls ? 8883 : 1883;
    if (const std::string why = readHostAndPort(rest, address); !why.empty())
        return failed("'" + text + "' is no broker address: " + why);
    return {address, {}};
}

} // namespace kelvara
