#pragma once

#include "plant/PlantPublisher.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace kelvara {

// One MQTT client of the plant's broker (libmosquitto, with an outbox on the disk): what it
// has taken and the broker has not acknowledged is kept on the disk and taken up again by
// the next session of the same station and broker. Every call is made from one thread;
// the events come from the library's threads.
class BrokerSession {
public:
    struct Events {
        std::function<void()> connected;
        std::function<void(const std::string& cause)> notConnected; // a failed attempt
        std::function<void(const std::string& cause)> lost;         // an open connection ended
    };

    virtual ~BrokerSession() = default;

    // Begins a connection attempt; its end comes as an event.
    virtual void connect() = 0;
    // Hands a QoS 1 message to the library, which keeps it until the broker has it, also
    // while no connection is open. False when the library takes no more.
    virtual bool publish(const std::string& topic, const std::string& payload, bool retained) = 0;
    // Messages taken that the broker has not acknowledged yet.
    virtual std::size_t waiting() const = 0;
    // Ends the connection, waiting at most `milliseconds` for the broker to acknowledge
    // what is in flight; what is not acknowledged stays on the disk.
    virtual void disconnect(int milliseconds) = 0;
};

// The session of a connection, or a failure's text in `error`. Defined by the client's
// file, BrokerSession_mosquitto.cpp, or by BrokerSession_none.cpp in a build without it.
std::unique_ptr<BrokerSession> makeBrokerSession(const PlantConnection& connection,
                                                 BrokerSession::Events events, std::string& error);

} // namespace kelvara
