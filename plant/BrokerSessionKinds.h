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

// The sessions this build has, the program's own first (makeBrokerSession makes it): the
// one the build chose (KELVARA_PLANT_CLIENT, libmosquitto unless told otherwise) where it
// has both, else the one it has. The tests run their cases over each.
std::vector<BrokerSessionKind> brokerSessionKinds();

// Each defined only in a build that has its library.
std::unique_ptr<BrokerSession> makePahoSession(const PlantConnection& connection,
                                               BrokerSession::Events events, std::string& error);
std::unique_ptr<BrokerSession> makeMosquittoSession(const PlantConnection& connection,
                                                    BrokerSession::Events events,
                                                    std::string& error);

} // namespace kelvara
