/*
 * Records what a broker on the loopback address publishes under kelvara/, for a test to look up by
 * topic. The library's network thread connects, subscribes and stores messages through the
 * callbacks, while the test's thread reads them through on() and subscribed(); mutex_ guards what
 * they share.
 */
#include "TestSubscriber.h"

#include <mosquitto.h>

namespace kelvara {

TestSubscriber::TestSubscriber(int port, const std::string& user, const std::string& password) {
    mosquitto_lib_init();
    // Without a clean session the broker keeps the subscription under this fixed client id, and
    // queues QoS 1 messages while the subscriber is away.
    client_ = mosquitto_new("session-test-subscriber", false, this);
    if (!user.empty())
        mosquitto_username_pw_set(client_, user.c_str(), password.c_str());
    mosquitto_connect_callback_set(client_, &TestSubscriber::onConnect);
    mosquitto_subscribe_callback_set(client_, &TestSubscriber::onSubscribe);
    mosquitto_message_callback_set(client_, &TestSubscriber::onMessage);
    mosquitto_reconnect_delay_set(client_, 1, 1, false);
    // The callbacks are set before the network thread starts, so no event passes unseen. That
    // thread does the connecting, and retries at one-second intervals after a loss.
    mosquitto_connect_async(client_, "127.0.0.1", port, 10);
    mosquitto_loop_start(client_);
}

TestSubscriber::~TestSubscriber() {
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, true);
    // The network thread has to be gone first, as its callbacks use both the client and this
    // object.
    mosquitto_destroy(client_);
}

std::vector<std::string> TestSubscriber::on(const std::string& topic) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> payloads;
    for (const auto& [name, payload] : messages_)
        if (name == topic)
            payloads.push_back(payload);
    return payloads;
}

bool TestSubscriber::subscribed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return subscribed_;
}

void TestSubscriber::onConnect(mosquitto* client, void*, int rc) {
    // Subscribing on each successful connection, not once in the constructor, renews the
    // subscription after a reconnect.
    if (rc == 0)
        mosquitto_subscribe(client, nullptr, "kelvara/#", 1);
}

void TestSubscriber::onSubscribe(mosquitto*, void* self, int, int, const int*) {
    auto* subscriber = static_cast<TestSubscriber*>(self);
    std::lock_guard<std::mutex> lock(subscriber->mutex_);
    subscriber->subscribed_ = true;
}

void TestSubscriber::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* subscriber = static_cast<TestSubscriber*>(self);
    std::lock_guard<std::mutex> lock(subscriber->mutex_);
    // Topic and payload are copied because the library frees the message after the callback. The
    // payload has no terminator, hence the explicit length.
    subscriber->messages_.emplace_back(
        message->topic,
        std::string(static_cast<const char*>(message->payload), message->payloadlen));
}

} // namespace kelvara
