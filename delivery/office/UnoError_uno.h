#pragma once

#include <string>

namespace kelvara {

// Call from inside a catch block. Rethrows the exception being handled as an EOleError
// whose message says what failed while `doing` (for instance "writing \"Value\""),
// with the UNO exception's type name and message. A lost connection to the office
// becomes ResultCode::kDisconnected; an EOleError passes unchanged.
[[noreturn]] void rethrowAsOleError(const std::string& doing);

// Runs `body`, turning any UNO exception into an EOleError (see rethrowAsOleError).
template <class Body> auto unoCall(const std::string& doing, Body&& body) {
    try {
        return body();
    } catch (...) {
        rethrowAsOleError(doing);
    }
}

} // namespace kelvara
