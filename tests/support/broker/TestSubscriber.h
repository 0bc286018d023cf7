#pragma once

#include <mutex>
#include <string>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace kelvara {

// A persistent QoS 1 subscription to kelvara/#, on libmosquitto's own thread, which
// connects again whenever the broker is back: what is published while it is away is kept
// for it by the broker. With a user, it logs in.
class TestSubscriber {
public:
    explicit TestSubscriber(int port, const std::string& user = {},
                            const std::string& password = {});
    ~TestSubscriber();

    // The payloads on a topic so far, in the order they came.
    std::vector<std::string> on(const std::string& topic) const;
    bool subscribed() const;

private:
    static void onConnect(mosquitto* client, void* self, int rc);
    static void onSubscribe(mosquitto*, void* self, int, int, const int*);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);

    mosquitto* client_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> messages_;
    bool subscribed_ = false;
};

} // namespace kelvara
