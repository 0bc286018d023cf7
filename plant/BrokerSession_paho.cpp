// The broker session on Eclipse Paho's asynchronous C client: file persistence in the
// program's data folder, buffering while disconnected (before the first connection too),
// QoS 1, and TLS with the server's name checked.
#include "plant/BrokerCauses.h"
#include "plant/BrokerSessionKinds.h"
#include "plant/PlantMessages.h"

#include <MQTTAsync.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace kelvara {
namespace {

// Far more than an outage of a day at a busy station; the publisher keeps what is over.
constexpr int kMostBuffered = 1000000;
// MQTT brokers wait one and a half keep-alive intervals, so a silent client is given up after 15
// seconds and its will is published.
constexpr int kKeepAliveSeconds = 10;
constexpr int kConnectTimeoutSeconds = 5;
// Whether the library was built with TLS (Debian's is; the Windows build's is not).
constexpr bool kWithTls = KELVARA_PLANT_TLS;

// Built in two steps, constructor then open(), because only open() can return a failure text.
// Results reach the owner through events_, called from the library's threads or, when an attempt
// cannot even begin, from within connect() itself.
class PahoSession : public BrokerSession {
public:
    PahoSession(const PlantConnection& connection, Events events)
        : connection_(connection), events_(std::move(events)),
          status_(statusTopic(connection.station)) {}

    // client_ is null when the library made no client, and then there is nothing to destroy.
    ~PahoSession() override {
        if (client_)
            MQTTAsync_destroy(&client_);
    }

    // Returns an empty string on success and the cause otherwise. It must succeed before any other
    // method is called, since they all pass client_ to the library.
    std::string open() {
        // Refused outright, so that a broker set to TLS is never reached over a plain connection.
        if (connection_.broker.tls && !kWithTls)
            return kNoTlsText;
        // A failure here is not reported; creating the client returns its own code if the folder
        // cannot be used.
        std::error_code ignored;
        std::filesystem::create_directories(connection_.persistenceFolder, ignored);
        MQTTAsync_createOptions options = MQTTAsync_createOptions_initializer;
        options.sendWhileDisconnected = 1;
        options.allowDisconnectedSendAtAnyTime = 1;
        options.maxBufferedMessages = kMostBuffered;
        options.MQTTVersion = MQTTVERSION_3_1_1;
        // At the limit a new message is refused rather than the oldest dropped. publish() then
        // returns false and MqttPublisher puts the message back at the head of its queue.
        options.deleteOldestMessages = 0;
        options.restoreMessages = 1;
        const std::string uri = connection_.broker.clientUri();
        // The id must stay the same between runs: the broker finds the kept session by it, and the
        // library the stored messages. Station "A1" gives "kelvara-A1".
        const std::string clientId = "kelvara-" + connection_.station;
        int rc = MQTTAsync_createWithOptions(
            &client_, uri.c_str(), clientId.c_str(), MQTTCLIENT_PERSISTENCE_DEFAULT,
            const_cast<char*>(connection_.persistenceFolder.c_str()), &options);
        if (rc != MQTTASYNC_SUCCESS) {
            client_ = nullptr;
            return "the client could not be made (" + std::string(MQTTAsync_strerror(rc)) +
                   "); the messages wait in " + connection_.persistenceFolder;
        }
        // Set before connect(), as the library requires. The null leaves out the delivery
        // callback; waiting() asks for the count instead.
        rc = MQTTAsync_setCallbacks(client_, this, &PahoSession::onLost, &PahoSession::onArrived,
                                    nullptr);
        if (rc != MQTTASYNC_SUCCESS)
            return "the client's callbacks could not be set (" +
                   std::string(MQTTAsync_strerror(rc)) + ")";
        return {};
    }

    // Starts one attempt and returns without waiting for its result. The caller must not hold a
    // lock that its event handlers take, because notConnected may be called before this returns.
    void connect() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Otherwise an earlier attempt's TLS failure would be reported as the cause of this
            // one.
            tlsError_.clear();
        }
        // The broker publishes the will when the connection breaks, but discards it on an orderly
        // disconnect, which is why MqttPublisher::farewell() sends its own "offline".
        MQTTAsync_willOptions will = MQTTAsync_willOptions_initializer;
        will.topicName = status_.c_str();
        will.message = "offline";
        will.retained = 1;
        will.qos = 1;
        MQTTAsync_SSLOptions tls = MQTTAsync_SSLOptions_initializer;
        tls.enableServerCertAuth = 1;
        tls.verify = 1; // the certificate must name the host
        // With no CA file named, the library falls back to its default trust store.
        tls.trustStore = connection_.caFile.empty() ? nullptr : connection_.caFile.c_str();
        tls.ssl_error_cb = &PahoSession::onTlsError;
        tls.ssl_error_context = this;
        MQTTAsync_connectOptions options = MQTTAsync_connectOptions_initializer;
        options.keepAliveInterval = kKeepAliveSeconds;
        options.connectTimeout = kConnectTimeoutSeconds;
        // The broker keeps the session, so that a message in flight when the line broke
        // is sent again rather than forgotten.
        options.cleansession = 0;
        options.MQTTVersion = MQTTVERSION_3_1_1;
        options.will = &will;
        if (connection_.broker.tls)
            options.ssl = &tls;
        // Without a user name the connection is anonymous, and a password set alone is not sent.
        if (!connection_.user.empty()) {
            options.username = connection_.user.c_str();
            options.password = connection_.password.c_str();
        }
        options.onSuccess = &PahoSession::onConnected;
        options.onFailure = &PahoSession::onNotConnected;
        options.context = this;
        const int rc = MQTTAsync_connect(client_, &options);
        // No callback follows an attempt that was not accepted, so the failure is reported here;
        // otherwise MqttPublisher would keep connecting_ set and never try again.
        if (rc != MQTTASYNC_SUCCESS)
            events_.notConnected(std::string("the client could not begin to connect (") +
                                 MQTTAsync_strerror(rc) + ")");
    }

    // True means that the library has taken the message, not that the broker has acknowledged it.
    bool publish(const std::string& topic, const std::string& payload, bool retained) override {
        MQTTAsync_message message = MQTTAsync_message_initializer;
        message.payload = const_cast<char*>(payload.data());
        message.payloadlen = static_cast<int>(payload.size());
        message.qos = 1;
        message.retained = retained ? 1 : 0;
        MQTTAsync_responseOptions options = MQTTAsync_responseOptions_initializer;
        return MQTTAsync_sendMessage(client_, topic.c_str(), &message, &options) ==
               MQTTASYNC_SUCCESS;
    }

    std::size_t waiting() const override {
        MQTTAsync_token* tokens = nullptr;
        if (MQTTAsync_getPendingTokens(client_, &tokens) != MQTTASYNC_SUCCESS || !tokens)
            return 0;
        std::size_t count = 0;
        // The library ends the token array with -1; tokens 7, 8, -1 count as 2.
        while (tokens[count] != -1)
            ++count;
        MQTTAsync_free(tokens);
        return count;
    }

    void disconnect(int milliseconds) override {
        if (!MQTTAsync_isConnected(client_))
            return;
        MQTTAsync_disconnectOptions options = MQTTAsync_disconnectOptions_initializer;
        options.timeout = milliseconds;
        options.onSuccess = &PahoSession::onDisconnected;
        options.onFailure = &PahoSession::onDisconnectFailed;
        options.context = this;
        std::unique_lock<std::mutex> lock(mutex_);
        // Cleared before the call, since the callback may run before MQTTAsync_disconnect returns
        // and its mark must not be overwritten.
        disconnected_ = false;
        // Not held while the library is called: its threads take it in their callbacks.
        lock.unlock();
        if (MQTTAsync_disconnect(client_, &options) != MQTTASYNC_SUCCESS)
            return;
        lock.lock();
        // The extra half second lets the library's own timeout report first: 2000 gives a wait of
        // at most 2500 ms.
        ended_.wait_for(lock, std::chrono::milliseconds(milliseconds + 500),
                        [this] { return disconnected_; });
    }

private:
    // Takes the most specific cause first: a TLS error, then the broker's refusal code, then no
    // answer. It locks mutex_, so no caller may hold it.
    std::string failureCause(const MQTTAsync_failureData* failure) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!tlsError_.empty())
            return "TLS: " + tlsError_;
        const std::string refused = failure ? connackText(failure->code) : std::string();
        if (!refused.empty())
            return refused;
        std::string cause = "no answer from " + connection_.broker.text();
        // The library tells a certificate for another host only as a failure to connect.
        if (connection_.broker.tls)
            cause += ", or its certificate is not for " + connection_.broker.host;
        if (failure && failure->message)
            cause += std::string(" (") + failure->message + ")";
        return cause;
    }

    static void onConnected(void* context, MQTTAsync_successData*) {
        static_cast<PahoSession*>(context)->events_.connected();
    }
    static void onNotConnected(void* context, MQTTAsync_failureData* failure) {
        auto* self = static_cast<PahoSession*>(context);
        // The text is complete and mutex_ released before the event runs, so the two classes'
        // locks are never nested here.
        self->events_.notConnected(self->failureCause(failure));
    }
    static void onLost(void* context, char* cause) {
        auto* self = static_cast<PahoSession*>(context);
        self->events_.lost(cause ? cause : "the broker or the network went away");
    }
    // A pure publisher subscribes to nothing; a message that comes anyway is dropped.
    static int onArrived(void*, char* topic, int, MQTTAsync_message* message) {
        // Returning 1 tells the library that the message is dealt with, which leaves freeing both
        // it and the topic to this callback.
        MQTTAsync_freeMessage(&message);
        MQTTAsync_free(topic);
        return 1;
    }
    static int onTlsError(const char* text, size_t length, void* context) {
        auto* self = static_cast<PahoSession*>(context);
        std::lock_guard<std::mutex> lock(self->mutex_);
        // Later errors of the same attempt do not replace the first.
        if (self->tlsError_.empty())
            self->tlsError_ = tlsReason(std::string(text, length));
        return 0;
    }
    static void onDisconnected(void* context, MQTTAsync_successData*) {
        static_cast<PahoSession*>(context)->markDisconnected();
    }
    // A failed disconnect also ends the wait, as nothing more would come.
    static void onDisconnectFailed(void* context, MQTTAsync_failureData*) {
        static_cast<PahoSession*>(context)->markDisconnected();
    }
    void markDisconnected() {
        std::lock_guard<std::mutex> lock(mutex_);
        disconnected_ = true;
        ended_.notify_all();
    }

    const PlantConnection connection_;
    const Events events_;
    const std::string status_;
    MQTTAsync client_ = nullptr;
    // Guards disconnected_ and tlsError_, which the library's threads share with the caller's;
    // events_ is called without it.
    std::mutex mutex_;
    std::condition_variable ended_;
    bool disconnected_ = false;
    std::string tlsError_; // the first TLS failure of the current attempt
};

} // namespace

// Returns null with error filled, or a session not yet connected with error empty. A session that
// failed to open is destroyed here, along with any client it had made.
std::unique_ptr<BrokerSession> makePahoSession(const PlantConnection& connection,
                                               BrokerSession::Events events, std::string& error) {
    auto session = std::make_unique<PahoSession>(connection, std::move(events));
    error = session->open();
    if (!error.empty())
        return nullptr;
    return session;
}

} // namespace kelvara
