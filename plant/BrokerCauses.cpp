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

std::string tlsCause(std::string line, const std::string& certFile, const std::string& keyFile) {
    if (line.rfind("Error: ", 0) == 0)
        line.erase(0, 7);
    if (!line.empty() && line.back() == '.')
        line.pop_back();
    const std::string reason = tlsReason(line);
    const auto is = [&reason](const char* text) { return reason.rfind(text, 0) == 0; };
    if (is("Unable to load client certificate"))
        return "the client certificate " + certFile + " cannot be loaded: it must be a PEM " +
               "certificate";
    if (is("Unable to load client key file"))
        return "the client key " + keyFile + " cannot be loaded: it must be a PEM private key " +
               "without a passphrase";
    if (is("Client certificate/key are inconsistent"))
        return "the client certificate " + certFile + " and the key " + keyFile +
               " do not belong together";
    if (is("tlsv13 alert certificate required"))
        return "the broker requires a client certificate (--broker-cert and --broker-key)";
    if (is("tlsv1 alert unknown ca"))
        return "the broker does not trust the authority that signed the client certificate";
    if (is("sslv3 alert certificate expired"))
        return "the broker refused the client certificate: it has expired";
    if (is("sslv3 alert certificate revoked"))
        return "the broker refused the client certificate: it is revoked";
    if (is("sslv3 alert bad certificate") || is("sslv3 alert certificate unknown") ||
        is("sslv3 alert unsupported certificate"))
        return "the broker refused the client certificate (" + reason + ")";
    return reason;
}

} // namespace kelvara
