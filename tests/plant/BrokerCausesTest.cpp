#include "plant/BrokerCauses.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

struct LogLine {
    const char* line; // as the client library logs it
    const char* cause;
};

// The library's error lines of a failed TLS connection, as the operator reads them: what
// concerns the station's own certificate names it; anything else is OpenSSL's reason.
TEST(BrokerCausesTest, TlsLogLinesAsTheOperatorsCause) {
    for (const LogLine& c : {
             LogLine{"Error: host name verification failed.", "host name verification failed"},
             LogLine{"OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed",
                     "certificate verify failed"},
             LogLine{"OpenSSL Error[0]: error:0A00045C:SSL routines::tlsv13 alert certificate "
                     "required",
                     "the broker requires a client certificate (--broker-cert and --broker-key)"},
             LogLine{"OpenSSL Error[0]: error:0A000418:SSL routines::tlsv1 alert unknown ca",
                     "the broker does not trust the authority that signed the client "
                     "certificate"},
             LogLine{"OpenSSL Error[0]: error:0A000415:SSL routines::sslv3 alert certificate "
                     "expired",
                     "the broker refused the client certificate: it has expired"},
             LogLine{"OpenSSL Error[0]: error:0A000412:SSL routines::sslv3 alert bad "
                     "certificate",
                     "the broker refused the client certificate (sslv3 alert bad certificate)"},
             LogLine{"Error: Client certificate/key are inconsistent.",
                     "the client certificate station.crt and the key station.key do not belong "
                     "together"},
             LogLine{"Error: Unable to load client certificate \"STATIO~1.CRT\".",
                     "the client certificate station.crt cannot be loaded: it must be a PEM "
                     "certificate"},
             LogLine{"Error: Unable to load client key file \"STATIO~1.KEY\".",
                     "the client key station.key cannot be loaded: it must be a PEM private key "
                     "without a passphrase"},
         }) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(tlsCause(c.line, "station.crt", "station.key"), c.cause);
    }
}

} // namespace
} // namespace kelvara
