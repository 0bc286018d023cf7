#pragma once

#include <string>

namespace kelvara {

// The operator's text for a broker's refusal of a connection (an MQTT 3.1.1 CONNACK
// return code, 1 to 5); empty for any other code.
std::string connackText(int code);

// OpenSSL's line "...:error:0A000086:SSL routines::certificate verify failed:..." as its
// reason alone ("certificate verify failed"); any other line as it is, without its line end.
std::string tlsReason(std::string line);

// The text that stands for a session's TLS in a build whose client library has none.
extern const char* const kNoTlsText;

} // namespace kelvara
