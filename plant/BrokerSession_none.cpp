// A build without an MQTT client library: naming a broker says so, once, as a cause of not
// connecting; the readings still go to the spreadsheet and the journal.
#include "plant/BrokerSession.h"

namespace kelvara {

bool mqttClientBuilt() {
    return false;
}

std::unique_ptr<BrokerSession> makeBrokerSession(const PlantConnection&, BrokerSession::Events,
                                                 std::string& error) {
    error = "this build of Kelvara has no MQTT client (Eclipse Paho was not found when it was "
            "built)";
    return nullptr;
}

} // namespace kelvara
