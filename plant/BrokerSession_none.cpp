// A build without libmosquitto (for Windows, where it could not be built): the program
// offers no plant publishing, and a publisher made all the same cannot connect and gives
// this as its cause. The readings still go to the spreadsheet and the journal.
#include "plant/BrokerSession.h"

namespace kelvara {

bool mqttClientBuilt() {
    return false;
}

std::unique_ptr<BrokerSession> makeBrokerSession(const PlantConnection&, BrokerSession::Events,
                                                 std::string& error) {
    error = "this build of Kelvara has no MQTT client (libmosquitto was not found when it was "
            "built)";
    return nullptr;
}

} // namespace kelvara
