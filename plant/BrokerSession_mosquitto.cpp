// The broker session on libmosquitto (Eclipse Mosquitto's client library). The library
// keeps nothing on the disk, so every message goes first to an outbox of our own in the
// program's data folder, one per station and broker; the library is given a window of
// those not yet acknowledged, read back from the outbox, and each PUBACK moves the
// outbox's acknowledged position. The session runs the library's network loop on a
// thread of its own, which makes one connection attempt per connect(), as the publisher
// asks for them: the library's own reconnecting is not used.
#include "common/DiskFile.h"
#include "plant/BrokerCauses.h"
#include "plant/BrokerSession.h"
#include "plant/Outbox.h"
#include "plant/PlantMessages.h"
#include "plant/SystemAuthorities.h"

#include <mosquitto.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kelvara {
namespace {

using Clock = std::chrono::steady_clock;

// Messages given to the library and not yet acknowledged; the rest wait on the disk only,
// so memory stays the same however long the broker is away.
constexpr std::size_t kWindow = 256;
constexpr int kKeepAliveSeconds = 10;
constexpr std::chrono::seconds kConnectTimeout{5};
// How long one turn of the network loop may wait for the socket.
constexpr int kLoopMilliseconds = 200;
constexpr std::chrono::milliseconds kCloseWait{500};
// The error lines of an attempt that are kept to say why it failed: the library's own and
// the first few of OpenSSL's.
constexpr std::size_t kErrorLinesKept = 8;

// mosquitto_lib_init once for the program, never undone: sessions come and go.
void initialiseLibrary() {
    static const int done = mosquitto_lib_init();
    (void)done;
}

// The library's text of a failure, with the system's for a system call's (the library
// puts a Windows socket error in errno, which the system's category reads there too).
std::string failureText(int rc) {
    if (rc == MOSQ_ERR_ERRNO)
        return std::system_category().message(errno);
    return mosquitto_strerror(rc);
}

// Whether a file named in UTF-8 can be opened for reading; the system's reason if not.
bool readable(const std::string& name, std::string& error) {
    std::FILE* file = openDiskFile(std::filesystem::u8path(name), "rb");
    if (!file) {
        error = diskError();
        return false;
    }
    std::fclose(file);
    return true;
}

// A folder name of the station and the broker: a new session of both finds its outbox.
std::string outboxName(const std::string& clientId, const BrokerAddress& broker) {
    std::string name = clientId + "-" + broker.host + "-" + std::to_string(broker.port);
    for (char& c : name)
        if (c == '[' || c == ']' || c == ':')
            c = '_';
    return "outbox-" + name;
}

class MosquittoSession : public BrokerSession {
public:
    MosquittoSession(const PlantConnection& connection, Events events)
        : connection_(connection), events_(std::move(events)),
          status_(statusTopic(connection.topicRoot, connection.station)),
          clientId_("kelvara-" + connection.station) {}

    ~MosquittoSession() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (network_.joinable())
            network_.join();
        if (client_)
            mosquitto_destroy(client_);
    }

    std::string open();

    void connect() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            connectAsked_ = true;
        }
        changed_.notify_all();
    }

    bool publish(const std::string& topic, const std::string& payload, bool retained) override {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string error;
        if (!outbox_->append({topic, payload, retained}, error)) {
            note(error);
            return false;
        }
        feedWindow();
        return true;
    }

    std::size_t waiting() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return outbox_->waiting();
    }

    void disconnect(int milliseconds) override;

private:
    enum class Link { Idle, Connecting, Connected, Closing };

    std::string setUpTls();
    void run();
    void beginConnect();
    void beginConnected();
    void feedWindow();
    void endLink(const std::string& cause);
    std::string noAnswer(const std::string& reason) const;
    void note(const std::string& text) const;
    void notesOfOutbox();

    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onPublish(mosquitto*, void* self, int mid);
    static void onLog(mosquitto*, void* self, int level, const char* text);
    // An encrypted key is refused rather than its passphrase asked for on a terminal.
    static int noPassphrase(char*, int, int, void*) { return -1; }

    const PlantConnection connection_;
    const Events events_;
    const std::string status_;
    const std::string clientId_;
    mosquitto* client_ = nullptr;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::unique_ptr<Outbox> outbox_;
    std::map<int, std::uint64_t> inFlight_; // the library's message id: the outbox's
    Link link_ = Link::Idle;
    bool connectAsked_ = false;
    bool accepted_ = false; // the broker's CONNACK said yes; its handling not yet done
    bool stopping_ = false;
    Clock::time_point connectDeadline_;
    // The library's first error lines of the current attempt, under a lock of its own: the
    // library may log from inside a call made under mutex_.
    mutable std::mutex errorMutex_;
    std::vector<std::string> errorLines_;
    std::thread network_; // last: it starts once everything above is made
};

std::string MosquittoSession::open() {
    initialiseLibrary();
    std::string error;
    outbox_ = Outbox::open(std::filesystem::u8path(connection_.persistenceFolder) /
                               outboxName(clientId_, connection_.broker),
                           error);
    if (!outbox_)
        return "the messages cannot be kept: " + error;
    notesOfOutbox();
    // The broker keeps the session, so that a message in flight when the line broke is
    // sent again rather than forgotten.
    client_ = mosquitto_new(clientId_.c_str(), false, this);
    if (!client_)
        return "the client could not be made (" + failureText(MOSQ_ERR_ERRNO) + ")";
    // Calls come from the publisher's thread while the loop runs on the session's.
    mosquitto_threaded_set(client_, true);
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_max_inflight_messages_set(client_, kWindow);
    mosquitto_connect_callback_set(client_, &MosquittoSession::onConnect);
    mosquitto_disconnect_callback_set(client_, &MosquittoSession::onDisconnect);
    mosquitto_publish_callback_set(client_, &MosquittoSession::onPublish);
    mosquitto_log_callback_set(client_, &MosquittoSession::onLog);
    int rc = mosquitto_will_set(client_, status_.c_str(), 7, "offline", 1, true);
    if (rc != MOSQ_ERR_SUCCESS)
        return "the last will could not be set (" + failureText(rc) + ")";
    if (!connection_.user.empty()) {
        rc = mosquitto_username_pw_set(client_, connection_.user.c_str(),
                                       connection_.password.c_str());
        if (rc != MOSQ_ERR_SUCCESS)
            return "the login could not be set (" + failureText(rc) + ")";
    }
    if (connection_.broker.tls) {
        if (const std::string why = setUpTls(); !why.empty())
            return why;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    feedWindow(); // what an earlier session left, before anything new
    network_ = std::thread([this] { run(); });
    return {};
}

// The broker's certificate is checked against the authority named or the system's, and
// must name the host: the library checks both unless told not to. The station's own
// certificate and key, when named, go with every connection.
std::string MosquittoSession::setUpTls() {
    std::string authorities = connection_.caFile;
    std::string error;
    if (authorities.empty() &&
        !systemAuthoritiesFile(std::filesystem::u8path(connection_.persistenceFolder), authorities,
                               error))
        return error;
    const bool certified = !connection_.certFile.empty();
    if (certified) {
        if (!readable(connection_.certFile, error))
            return "the client certificate " + connection_.certFile + " cannot be read (" + error +
                   ")";
        if (!readable(connection_.keyFile, error))
            return "the client key " + connection_.keyFile + " cannot be read (" + error + ")";
    }
    int rc = MOSQ_ERR_SUCCESS;
    if (authorities.empty()) {
        rc = mosquitto_int_option(client_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        // The library takes the station's certificate only with authorities named; the
        // system's own are read all the same.
        if (rc == MOSQ_ERR_SUCCESS && certified)
            rc = mosquitto_tls_set(client_, nullptr, systemAuthoritiesFolder().c_str(),
                                   fileNameForTheLibrary(connection_.certFile).c_str(),
                                   fileNameForTheLibrary(connection_.keyFile).c_str(),
                                   &MosquittoSession::noPassphrase);
    } else {
        const std::string cert = certified ? fileNameForTheLibrary(connection_.certFile) : "";
        const std::string key = certified ? fileNameForTheLibrary(connection_.keyFile) : "";
        rc = mosquitto_tls_set(client_, fileNameForTheLibrary(authorities).c_str(), nullptr,
                               certified ? cert.c_str() : nullptr,
                               certified ? key.c_str() : nullptr, &MosquittoSession::noPassphrase);
    }
    if (rc == MOSQ_ERR_NOT_SUPPORTED)
        return kNoTlsText;
    if (rc != MOSQ_ERR_SUCCESS)
        return "the certificate authority " + authorities + " cannot be read";
    return {};
}

// The network thread: an attempt when asked, the library's loop while a socket is open.
void MosquittoSession::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (connectAsked_) {
            connectAsked_ = false;
            lock.unlock();
            beginConnect();
            lock.lock();
            continue;
        }
        if (link_ == Link::Idle) {
            changed_.wait(lock);
            continue;
        }
        if (link_ == Link::Connecting && Clock::now() > connectDeadline_) {
            // The socket is left as it is; the next attempt closes it.
            endLink(noAnswer(""));
            continue;
        }
        lock.unlock();
        const int rc = mosquitto_loop(client_, kLoopMilliseconds, 1);
        lock.lock();
        // The library has told the end in onDisconnect; this is for an end it has not.
        if (rc != MOSQ_ERR_SUCCESS && link_ != Link::Idle && mosquitto_socket(client_) < 0)
            endLink(noAnswer(failureText(rc)));
        else if (link_ == Link::Connecting && accepted_)
            beginConnected();
    }
}

// The broker has accepted the connection and the library has handled its answer, which
// sends again what was in flight: only now do new messages follow them, in order.
void MosquittoSession::beginConnected() {
    accepted_ = false;
    link_ = Link::Connected;
    feedWindow();
    events_.connected();
}

void MosquittoSession::beginConnect() {
    std::string host = connection_.broker.host;
    if (host.size() > 2 && host.front() == '[')
        host = host.substr(1, host.size() - 2);
    {
        std::lock_guard<std::mutex> cleared(errorMutex_);
        errorLines_.clear();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        link_ = Link::Connecting;
        accepted_ = false;
        connectDeadline_ = Clock::now() + kConnectTimeout;
    }
    const int rc =
        mosquitto_connect_async(client_, host.c_str(), connection_.broker.port, kKeepAliveSeconds);
    std::lock_guard<std::mutex> lock(mutex_);
    if (rc != MOSQ_ERR_SUCCESS && link_ == Link::Connecting)
        endLink(noAnswer(failureText(rc)));
}

// Gives the library the next messages of the outbox, up to the window. The library keeps
// those it is given while no connection is open and sends them, in order, once one is;
// one given while a connection is being made would go before those.
void MosquittoSession::feedWindow() {
    if (link_ == Link::Connecting)
        return;
    while (inFlight_.size() < kWindow) {
        std::optional<Outbox::Taken> taken = outbox_->take();
        if (!taken)
            break;
        const OutboxMessage& message = taken->message;
        int mid = 0;
        const int rc = mosquitto_publish(client_, &mid, message.topic.c_str(),
                                         static_cast<int>(message.payload.size()),
                                         message.payload.data(), 1, message.retained);
        if (rc == MOSQ_ERR_SUCCESS || rc == MOSQ_ERR_NO_CONN) {
            inFlight_[mid] = taken->id;
            continue;
        }
        // The library will never take it (a topic or size it refuses): said, not kept.
        note("a message on " + message.topic + " cannot be sent (" + failureText(rc) +
             ") and is given up");
        outbox_->acknowledge(taken->id);
    }
    notesOfOutbox();
}

// The end of an attempt or of a connection, told once: the first cause wins.
void MosquittoSession::endLink(const std::string& cause) {
    const Link was = link_;
    link_ = Link::Idle;
    changed_.notify_all();
    if (was == Link::Connecting)
        events_.notConnected(cause);
    else if (was == Link::Connected)
        events_.lost(cause);
}

std::string MosquittoSession::noAnswer(const std::string& reason) const {
    std::lock_guard<std::mutex> lock(errorMutex_);
    if (!errorLines_.empty() && connection_.broker.tls)
        return "TLS: " + tlsCause(errorLines_, connection_.certFile, connection_.keyFile);
    std::string cause = "no answer from " + connection_.broker.text();
    if (!reason.empty())
        cause += " (" + reason + ")";
    return cause;
}

void MosquittoSession::disconnect(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (link_ != Link::Connected)
        return;
    changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                      [this] { return outbox_->waiting() == 0 || link_ != Link::Connected; });
    if (link_ != Link::Connected)
        return;
    link_ = Link::Closing;
    if (mosquitto_disconnect(client_) == MOSQ_ERR_SUCCESS)
        changed_.wait_for(lock, kCloseWait, [this] { return link_ != Link::Closing; });
}

// Where the diagnostic log reads what goes wrong on the disk: the program's error output.
void MosquittoSession::note(const std::string& text) const {
    std::fprintf(stderr, "Plant publishing: %s\n", text.c_str());
}

void MosquittoSession::notesOfOutbox() {
    for (const std::string& text : outbox_->takeNotes())
        note(text);
}

void MosquittoSession::onConnect(mosquitto*, void* context, int rc) {
    auto* self = static_cast<MosquittoSession*>(context);
    std::lock_guard<std::mutex> lock(self->mutex_);
    if (self->link_ != Link::Connecting)
        return;
    if (rc != 0) {
        const std::string refused = connackText(rc);
        self->endLink(refused.empty() ? self->noAnswer(mosquitto_connack_string(rc)) : refused);
        return;
    }
    self->accepted_ = true;
}

void MosquittoSession::onDisconnect(mosquitto*, void* context, int rc) {
    auto* self = static_cast<MosquittoSession*>(context);
    std::lock_guard<std::mutex> lock(self->mutex_);
    switch (self->link_) {
    case Link::Closing:
        self->link_ = Link::Idle;
        self->changed_.notify_all();
        break;
    case Link::Connected:
        self->endLink(rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_SUCCESS
                          ? std::string("the broker or the network went away")
                          : failureText(rc));
        break;
    case Link::Connecting:
        self->endLink(self->noAnswer(failureText(rc)));
        break;
    case Link::Idle:
        break;
    }
}

void MosquittoSession::onPublish(mosquitto*, void* context, int mid) {
    auto* self = static_cast<MosquittoSession*>(context);
    std::lock_guard<std::mutex> lock(self->mutex_);
    const auto found = self->inFlight_.find(mid);
    if (found == self->inFlight_.end())
        return;
    self->outbox_->acknowledge(found->second);
    self->inFlight_.erase(found);
    self->feedWindow();
    self->changed_.notify_all();
}

// The library says why TLS failed only in its log: its line, then OpenSSL's.
void MosquittoSession::onLog(mosquitto*, void* context, int level, const char* text) {
    if (level != MOSQ_LOG_ERR || !text)
        return;
    auto* self = static_cast<MosquittoSession*>(context);
    std::lock_guard<std::mutex> lock(self->errorMutex_);
    if (self->errorLines_.size() < kErrorLinesKept)
        self->errorLines_.emplace_back(text);
}

} // namespace

bool mqttClientBuilt() {
    return true;
}

std::unique_ptr<BrokerSession> makeBrokerSession(const PlantConnection& connection,
                                                 BrokerSession::Events events, std::string& error) {
    auto session = std::make_unique<MosquittoSession>(connection, std::move(events));
    error = session->open();
    if (!error.empty())
        return nullptr;
    return session;
}

} // namespace kelvara
