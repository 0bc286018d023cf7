// The publisher's own thread: it takes the messages the window's thread queues, hands
// them to the broker session (whose persistence writes them to the disk), and connects
// again, with a growing pause, whenever the broker is away.
#include "plant/BrokerSession.h"
#include "plant/PlantMessages.h"
#include "plant/PlantPublisher.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kelvara {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kFirstPause{1000};
constexpr milliseconds kLongestPause{5000};
// How often the count of waiting messages is asked again while some wait.
constexpr milliseconds kCountInterval{250};
// At the end: how long the broker may take to acknowledge what is in flight.
constexpr int kFarewellMilliseconds = 2000;

struct Message {
    std::string topic;
    std::string payload;
    bool retained = false;
};

class MqttPublisher : public PlantPublisher {
public:
    explicit MqttPublisher(PlantConnection connection)
        : connection_(std::move(connection)), worker_([this] { run(); }) {}

    ~MqttPublisher() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }

    void readingReceived(const PlantReading& reading) override {
        queue({readingsTopic(connection_.topicRoot, connection_.station),
               readingPayload(connection_.station, reading)});
    }

    void readingEnded(const PlantOutcome& outcome) override {
        queue({outcomesTopic(connection_.topicRoot, connection_.station), outcomePayload(outcome)});
    }

    PlantLinkState state() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        PlantLinkState state = state_;
        state.waiting += queued_.size();
        return state;
    }

private:
    void queue(Message message) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queued_.push_back(std::move(message));
        }
        wake_.notify_one();
    }

    void run();
    bool openSession();
    // Whether a connection attempt is to be made once it is due (under the lock).
    bool attemptAwaited() const {
        return connection_.connects && !connecting_ && state_.kind != PlantLinkState::Connected;
    }
    void handOver(std::unique_lock<std::mutex>& lock);
    void connectWhenDue(std::unique_lock<std::mutex>& lock);
    void farewell();

    // Library events.
    void connected() {
        std::lock_guard<std::mutex> lock(mutex_);
        connecting_ = false;
        state_.kind = PlantLinkState::Connected;
        state_.cause.clear();
        announceOnline_ = true;
        pause_ = kFirstPause;
        wake_.notify_all();
    }
    void notConnected(const std::string& cause) {
        std::lock_guard<std::mutex> lock(mutex_);
        connecting_ = false;
        state_.kind = PlantLinkState::CannotConnect;
        state_.cause = cause;
        nextAttempt_ = Clock::now() + pause_;
        pause_ = std::min(pause_ * 2, kLongestPause);
        wake_.notify_all();
    }

    const PlantConnection connection_;
    std::unique_ptr<BrokerSession> session_; // the worker's alone

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Message> queued_;
    PlantLinkState state_;
    bool stopping_ = false;
    bool connecting_ = false;
    bool announceOnline_ = false;
    bool full_ = false; // the session took no more; tried again at the next count
    Clock::time_point nextAttempt_ = Clock::now();
    milliseconds pause_ = kFirstPause;

    std::thread worker_; // last: it starts once everything above is made
};

void MqttPublisher::run() {
    // One client at a time in the program: the publisher of a new choice begins once the
    // one before has taken its leave, which may share its persistence and client id.
    static std::mutex oneClient;
    std::lock_guard<std::mutex> only(oneClient);
    if (!openSession())
        return;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        connectWhenDue(lock);
        handOver(lock);
        const auto deadline = std::min(attemptAwaited() ? nextAttempt_ : Clock::time_point::max(),
                                       Clock::now() + kCountInterval);
        wake_.wait_until(lock, deadline, [this] {
            return stopping_ || announceOnline_ || (!queued_.empty() && !full_);
        });
        full_ = false;
        lock.unlock();
        const std::size_t waiting = session_->waiting();
        lock.lock();
        state_.waiting = waiting;
    }
    handOver(lock);
    lock.unlock();
    farewell();
}

// The session is made here, not on the window's thread: it reads what waits on the disk.
bool MqttPublisher::openSession() {
    std::string error;
    session_ = makeBrokerSession(
        connection_,
        {[this] { connected(); }, [this](const std::string& cause) { notConnected(cause); },
         [this](const std::string& cause) { notConnected("the connection was lost: " + cause); }},
        error);
    std::lock_guard<std::mutex> lock(mutex_);
    if (session_)
        return true;
    state_.kind = PlantLinkState::CannotConnect;
    state_.cause = error;
    return false;
}

void MqttPublisher::connectWhenDue(std::unique_lock<std::mutex>& lock) {
    if (!attemptAwaited() || Clock::now() < nextAttempt_)
        return;
    connecting_ = true;
    lock.unlock();
    session_->connect();
    lock.lock();
}

// Everything queued goes to the session, in order, the lock released meanwhile so that
// the window's thread can queue more.
void MqttPublisher::handOver(std::unique_lock<std::mutex>& lock) {
    if (announceOnline_) {
        announceOnline_ = false;
        queued_.push_front(
            {statusTopic(connection_.topicRoot, connection_.station), "online", true});
    }
    while (!queued_.empty()) {
        Message message = std::move(queued_.front());
        queued_.pop_front();
        lock.unlock();
        const bool taken = session_->publish(message.topic, message.payload, message.retained);
        lock.lock();
        if (!taken) {
            queued_.push_front(std::move(message));
            full_ = true;
            return;
        }
    }
}

// A Quit says so on the status topic itself; what the broker has not acknowledged in
// time stays on the disk for the next start.
void MqttPublisher::farewell() {
    bool connected = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        connected = state_.kind == PlantLinkState::Connected;
    }
    if (connected)
        session_->publish(statusTopic(connection_.topicRoot, connection_.station), "offline", true);
    session_->disconnect(kFarewellMilliseconds);
    session_.reset();
}

} // namespace

std::string plantStateText(const PlantLinkState& state) {
    std::string text = "Plant: ";
    switch (state.kind) {
    case PlantLinkState::Connected:
        text +=
            state.waiting == 0 ? "connected" : std::to_string(state.waiting) + " messages waiting";
        return text;
    case PlantLinkState::Connecting:
        text += "connecting";
        break;
    case PlantLinkState::CannotConnect:
        text += "cannot connect: " + state.cause;
        break;
    }
    if (state.waiting > 0)
        text += " (" + std::to_string(state.waiting) + " messages waiting)";
    return text;
}

std::unique_ptr<PlantPublisher> makeMqttPublisher(const PlantConnection& connection) {
    return std::make_unique<MqttPublisher>(connection);
}

} // namespace kelvara
