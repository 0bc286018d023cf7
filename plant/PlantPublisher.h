#pragma once

#include "plant/BrokerAddress.h"
#include "plant/PlantReading.h"
#include "plant/TopicRoot.h"

#include <cstddef>
#include <memory>
#include <string>

namespace kelvara {

// How the link to the plant's broker stands.
struct PlantLinkState {
    enum Kind { Connecting, Connected, CannotConnect } kind = Connecting;
    std::string cause;       // why it cannot connect, when it cannot
    std::size_t waiting = 0; // messages the broker has not yet acknowledged

    bool operator==(const PlantLinkState& other) const {
        return kind == other.kind && cause == other.cause && waiting == other.waiting;
    }
};

// "Plant: connected", "Plant: 12 messages waiting", "Plant: cannot connect: <cause>".
std::string plantStateText(const PlantLinkState& state);

// Publishes every reading and its outcome to the plant's broker. The calls only queue a
// message and return at once: the network and the disk are the publisher's own threads'
// business, so a broker that is slow or away never holds a reading back. What the broker
// has not acknowledged is kept on the disk and sent, in order, once it answers again,
// after a restart too.
class PlantPublisher {
public:
    virtual ~PlantPublisher() = default;

    virtual void readingReceived(const PlantReading& reading) = 0;
    virtual void readingEnded(const PlantOutcome& outcome) = 0;
    // Safe to ask from any thread, and cheap.
    virtual PlantLinkState state() const = 0;
};

// Where and as whom the publisher connects. The password is kept in memory only.
struct PlantConnection {
    BrokerAddress broker;
    std::string topicRoot = kDefaultTopicRoot; // a valid root (parseTopicRoot)
    std::string station;                       // a safe station name (safeStationName)
    std::string caFile;            // under TLS: the authority to trust; empty: the system's
    std::string certFile;          // under TLS: the station's certificate; empty: none
    std::string keyFile;           // its private key (PEM, not encrypted), with the certificate
    std::string user;              // empty: no login
    std::string password;          // with the user
    std::string persistenceFolder; // where messages wait for the broker
    // False while the password is not known yet: the messages are kept on the disk for
    // the session that connects, and this one never does.
    bool connects = true;
};

// Whether this build has an MQTT client library to publish with.
bool mqttClientBuilt();

// The MQTT publisher (QoS 1, a retained status with "offline" as the last will).
std::unique_ptr<PlantPublisher> makeMqttPublisher(const PlantConnection& connection);

} // namespace kelvara
