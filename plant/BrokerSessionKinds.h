#pragma once

#include "plant/BrokerSession.h"

#include <memory>
#include <string>
#include <vector>

namespace kelvara {

using BrokerSessionMaker = std::unique_ptr<BrokerSession> (*)(const PlantConnection& connection,
                                                              BrokerSession::Events events,
                                                              std::string& error);

// A client library's broker session, by the library's name.
struct BrokerSessionKind {
    std::string name;
    BrokerSessionMaker make = nullptr;
};

// The sessions this build has, the program's own first (makeBrokerSession makes it): Eclipse
// Paho's where it was found, then libmosquitto's, unless the build chose libmosquitto for
// the program (KELVARA_PLANT_CLIENT). The tests run their cases over each.
std::vector<BrokerSessionKind> brokerSessionKinds();

// Each defined only in a build that has its library.
std::unique_ptr<BrokerSession> makePahoSession(const PlantConnection& connection,
                                               BrokerSession::Events events, std::string& error);
std::unique_ptr<BrokerSession> makeMosquittoSession(const PlantConnection& connection,
                                                    BrokerSession::Events events,
                                                    std::string& error);

} // namespace kelvara
