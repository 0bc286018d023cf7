#include "plant/BrokerCauses.h"

namespace kelvara {

const char* const kNoTlsText =
    "this build of Kelvara has no TLS: mqtts:// cannot be used, only mqtt://";

std::string connackText(int code) {
    switch (code) {
    case 1:
        return "the broker refused the protocol version";
    case 2:
        return "the broker refused the client identifier";
    case 3:
        return "the broker is unavailable";
    case 4:
        return "the broker refused the user name or password";
    case 5:
        return "the broker refused the login: not authorised (check the user name and password)";
    default:
        return {};
    }
}

std::string tlsReason(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    const auto routines = line.find("routines:");
    if (routines == std::string::npos)
        return line;
    std::string reason = line.substr(line.find(':', routines + 9) + 1);
    return reason.substr(0, reason.find(':'));
}

} // namespace kelvara
