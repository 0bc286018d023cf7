/*
 * Checks how the lines logged during a failed TLS attempt are boiled down to one cause for the
 * operator. Each row of the table holds a log, in order, and the exact sentence expected from
 * tlsCause, which is also given the names of the station's certificate and key files. The rows are
 * independent of one another, so a new kind of failure needs only a new row.
 */
#include "plant/BrokerCauses.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvara {
namespace {

struct Attempt {
    const char* what;
    // Order counts: in the row for the broker's name both lines carry a reason, and the first
    // one's must win over "certificate verify failed".
    std::vector<std::string> lines; // as the client library logs them, in order
    // Compared as a whole, so a change to the operator's wording in tlsCause must be made here
    // too.
    const char* cause;
};

// The error lines of a failed TLS attempt as the operator reads them: what concerns the
// station's own certificate names it, whichever line tells it; anything else is the first
// line's reason.
TEST(BrokerCausesTest, TlsErrorLinesAsTheOperatorsCause) {
    const std::string openSsl = "OpenSSL Error[0]: error:0A00045C:SSL routines::";
    // One line is not always enough to tell the cause. "Unable to load client key file" opens both
    // the row with another's key and the one with an encrypted key; only the second line, "key
    // values mismatch" or "bad decrypt", separates them. Where the log's own reason is kept, its
    // wrapping goes: "Error: " and the final full stop in the first row, all up to the last "::"
    // in the second.
    for (const Attempt& c : {
             Attempt{"the broker's name",
                     {"Error: host name verification failed.",
                      "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed"},
                     "host name verification failed"},
             Attempt{"the broker's authority",
                     {"OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed"},
                     "certificate verify failed"},
             Attempt{"no certificate",
                     {openSsl + "tlsv13 alert certificate required"},
                     "the broker requires a client certificate (--broker-cert and --broker-key)"},
             Attempt{"an authority the broker does not know",
                     {"OpenSSL Error[0]: error:0A000418:SSL routines::tlsv1 alert unknown ca"},
                     "the broker does not trust the authority that signed the client "
                     "certificate"},
             Attempt{"an expired certificate",
                     {"OpenSSL Error[0]: error:0A000415:SSL routines::sslv3 alert certificate "
                      "expired"},
                     "the broker refused the client certificate: it has expired"},
             Attempt{"a bad certificate",
                     {"OpenSSL Error[0]: error:0A000412:SSL routines::sslv3 alert bad "
                      "certificate"},
                     "the broker refused the client certificate (sslv3 alert bad certificate)"},
             Attempt{"another's key, refused as it is loaded",
                     {"Error: Unable to load client key file \"STATIO~1.KEY\".",
                      "OpenSSL Error[0]: error:05800074:x509 certificate routines::key values "
                      "mismatch"},
                     "the client certificate station.crt and the key station.key do not belong "
                     "together"},
             Attempt{"another's key, refused as the pair is checked",
                     {"Error: Client certificate/key are inconsistent."},
                     "the client certificate station.crt and the key station.key do not belong "
                     "together"},
             Attempt{"no certificate in the file",
                     {"Error: Unable to load client certificate \"STATIO~1.CRT\".",
                      "OpenSSL Error[0]: error:1608010C:STORE routines::unsupported"},
                     "the client certificate station.crt cannot be loaded: it must be a PEM "
                     "certificate"},
             Attempt{"an encrypted key",
                     {"Error: Unable to load client key file \"STATIO~1.KEY\".",
                      "OpenSSL Error[0]: error:1C800064:Provider routines::bad decrypt"},
                     "the client key station.key cannot be loaded: it must be a PEM private key "
                     "without a passphrase"},
         }) {
        SCOPED_TRACE(c.what);
        // The logs show shortened file names such as STATIO~1.KEY, yet the causes say station.key,
        // so the names must come from these arguments and not from the log.
        EXPECT_EQ(tlsCause(c.lines, "station.crt", "station.key"), c.cause);
    }
}

} // namespace
} // namespace kelvara
