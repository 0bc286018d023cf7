/*
 * Turns the failures of a broker connection into sentences the operator can act on. A refusal in
 * the MQTT handshake is looked up by its code, while a TLS failure is read from logged error
 * lines: a line is cut down to its bare reason, which is then matched by its beginning against
 * known ones. A reason with no match is passed on as it is.
 */
#include "plant/BrokerCauses.h"

namespace kelvara {

// The header's extern declaration gives this constant external linkage; without that include it
// would be private to this file.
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
    // Empty leaves the wording to the caller: the session then uses the library's own text for the
    // code.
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
    // Skips the 9 characters of "routines:" and the field after them, which may be empty: "SSL
    // routines::certificate verify failed:..." gives "certificate verify failed".
    std::string reason = line.substr(line.find(':', routines + 9) + 1);
    return reason.substr(0, reason.find(':'));
}

namespace {

// One line's reason: without "Error: " and a closing point, OpenSSL's reason alone.
std::string lineReason(std::string line) {
    if (line.rfind("Error: ", 0) == 0)
        line.erase(0, 7);
    if (!line.empty() && line.back() == '.')
        line.pop_back();
    return tlsReason(line);
}

bool startsWith(const std::string& text, const char* start) {
    return text.rfind(start, 0) == 0;
}

} // namespace

std::string tlsCause(const std::vector<std::string>& lines, const std::string& certFile,
                     const std::string& keyFile) {
    // OpenSSL refuses a key that is not the certificate's as it loads the key, which the
    // library then reports as a key it could not load.
    for (const std::string& line : lines) {
        const std::string reason = lineReason(line);
        if (startsWith(reason, "key values mismatch") ||
            startsWith(reason, "Client certificate/key are inconsistent"))
            return "the client certificate " + certFile + " and the key " + keyFile +
                   " do not belong together";
    }
    // From here on only the first line decides. With no lines the reason is empty, matches nothing
    // below and is returned empty.
    const std::string reason = lines.empty() ? std::string() : lineReason(lines.front());
    const auto is = [&reason](const char* start) { return startsWith(reason, start); };
    if (is("Unable to load client certificate"))
        return "the client certificate " + certFile + " cannot be loaded: it must be a PEM " +
               "certificate";
    if (is("Unable to load client key file"))
        return "the client key " + keyFile + " cannot be loaded: it must be a PEM private key " +
               "without a passphrase";
    if (is("tlsv13 alert certificate required"))
        return "the broker requires a client certificate (--broker-cert and --broker-key)";
    if (is("tlsv1 alert unknown ca"))
        return "the broker does not trust the authority that signed the client certificate";
    if (is("sslv3 alert certificate expired"))
        return "the broker refused the client certificate: it has expired";
    if (is("sslv3 alert certificate revoked"))
        return "the broker refused the client certificate: it is revoked";
    // Three alerts share one sentence, so the reason stays in it to tell them apart.
    if (is("sslv3 alert bad certificate") || is("sslv3 alert certificate unknown") ||
        is("sslv3 alert unsupported certificate"))
        return "the broker refused the client certificate (" + reason + ")";
    return reason;
}

} // namespace kelvara
