// The client libraries this build was made with, as CMake found them.
#include "plant/BrokerSessionKinds.h"

#include <utility>

namespace kelvara {

std::vector<BrokerSessionKind> brokerSessionKinds() {
    std::vector<BrokerSessionKind> kinds;
    // A maker named only in a discarded branch needs no definition.
    if constexpr (KELVARA_PLANT_PAHO)
        kinds.push_back({"Paho", &makePahoSession});
    if constexpr (KELVARA_PLANT_MOSQUITTO)
        kinds.push_back({"mosquitto", &makeMosquittoSession});
    // A build with both may have chosen the other for the program.
    if (kinds.size() > 1 && kinds.back().name == KELVARA_PLANT_CLIENT)
        std::swap(kinds.front(), kinds.back());
    return kinds;
}

bool mqttClientBuilt() {
    return !brokerSessionKinds().empty();
}

// A build without an MQTT client library says so, once, as the cause of not connecting;
// the readings still go to the spreadsheet and the journal.
std::unique_ptr<BrokerSession> makeBrokerSession(const PlantConnection& connection,
                                                 BrokerSession::Events events, std::string& error) {
    const std::vector<BrokerSessionKind> kinds = brokerSessionKinds();
    if (kinds.empty()) {
        error = "this build of Kelvara has no MQTT client (neither Eclipse Paho nor libmosquitto "
                "was found when it was built)";
        return nullptr;
    }
    return kinds.front().make(connection, std::move(events), error);
}

} // namespace kelvara
