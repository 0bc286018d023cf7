#pragma once

#include <string>
#include <vector>

namespace kelvara {

// The operator's text for a broker's refusal of a connection (an MQTT 3.1.1 CONNACK
// return code, 1 to 5); empty for any other code.
std::string connackText(int code);

// OpenSSL's line "...:error:0A000086:SSL routines::certificate verify failed:..." as its
// reason alone ("certificate verify failed"); any other line as it is, without its line end.
std::string tlsReason(std::string line);

// The cause of a failed TLS connection in the error lines of an attempt in the client
// library's log ("Error: host name verification failed.", "OpenSSL Error[0]:
// error:...:reason"), as the operator reads it. What concerns the station's own
// certificate is said in words that name it (`certFile`, `keyFile`): a broker that wants
// one or refuses it, a key that is not the certificate's (in whichever line it is told),
// a file that holds no certificate or key. Any other cause is the first line's reason as
// OpenSSL gives it ("certificate verify failed").
std::string tlsCause(const std::vector<std::string>& lines, const std::string& certFile,
                     const std::string& keyFile);

// The text that stands for a session's TLS in a build whose client library has none.
extern const char* const kNoTlsText;

} // namespace kelvara
