// The broker session (libmosquitto with its outbox) against Debian's mosquitto on a free
// loopback port, driven as the publisher drives a session (a new attempt a moment after
// each failed or lost one).
#include "plant/BrokerSession.h"
#include "TestBroker.h"
#include "TestSubscriber.h"
#include "plant/PlantMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kStation = "press-1";

// The session's events as text, in the order they came.
class RecordedEvents {
public:
    BrokerSession::Events events() {
        return {[this] { add("connected"); },
                [this](const std::string& cause) { add("not connected: " + cause); },
                [this](const std::string& cause) { add("lost: " + cause); }};
    }
    std::vector<std::string> all() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }
    // Whether an attempt has ended since the last call: time for the next.
    bool attemptEnded() {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool ended = ended_;
        ended_ = false;
        return ended;
    }

private:
    void add(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(event);
        ended_ = ended_ || event != "connected";
    }

    mutable std::mutex mutex_;
    std::vector<std::string> seen_;
    bool ended_ = false;
};

class BrokerSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        folder_ = fs::temp_directory_path() / ("kelvara-session-" + std::to_string(random()));
    }
    void TearDown() override {
        session_.reset();
        subscriber_.reset();
        broker_.reset();
        fs::remove_all(folder_);
    }

    void startBroker(std::map<std::string, std::string> users = {}) {
        if (!broker_)
            broker_ = std::make_unique<TestBroker>(folder_ / "broker", std::move(users));
        std::string error;
        ASSERT_TRUE(broker_->start(error)) << error;
    }

    void subscribe() {
        subscriber_ = std::make_unique<TestSubscriber>(broker_->port());
        ASSERT_TRUE(until([this] { return subscriber_->subscribed(); }, 10s));
    }

    // A new session of the station, with new events, as a new start of the program makes.
    void makeSession(const std::string& user = "", const std::string& password = "") {
        session_.reset();
        events_ = std::make_unique<RecordedEvents>();
        PlantConnection connection;
        connection.broker = {false, "127.0.0.1", broker_->port()};
        connection.station = kStation;
        connection.user = user;
        connection.password = password;
        connection.persistenceFolder = (folder_ / "plant").string();
        std::string error;
        session_ = makeBrokerSession(connection, events_->events(), error);
        ASSERT_TRUE(session_) << error;
    }

    void publish(int from, int to) {
        for (int n = from; n < to; ++n)
            ASSERT_TRUE(session_->publish(readingsTopic(kDefaultTopicRoot, kStation),
                                          std::to_string(n), false));
    }

    // Waits for `done`, asking for a new attempt a moment after each one ends, unless told
    // not to.
    bool until(const std::function<bool()>& done, Clock::duration timeout, bool again = true) {
        const auto deadline = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            if (again && session_ && events_->attemptEnded()) {
                std::this_thread::sleep_for(300ms);
                session_->connect();
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    // Every message 0 to count-1 arrived, each first time in order.
    void expectEveryMessageInOrder(int count) {
        const std::vector<std::string> arrived =
            subscriber_->on(readingsTopic(kDefaultTopicRoot, kStation));
        std::vector<std::string> firsts;
        std::set<std::string> seen;
        for (const std::string& payload : arrived)
            if (seen.insert(payload).second)
                firsts.push_back(payload);
        std::vector<std::string> expected;
        for (int n = 0; n < count; ++n)
            expected.push_back(std::to_string(n));
        EXPECT_EQ(firsts, expected);
    }

    bool arrived(int count) const {
        std::set<std::string> seen;
        for (const std::string& payload :
             subscriber_->on(readingsTopic(kDefaultTopicRoot, kStation)))
            seen.insert(payload);
        return seen.size() >= static_cast<std::size_t>(count);
    }

    fs::path folder_;
    std::unique_ptr<TestBroker> broker_;
    std::unique_ptr<TestSubscriber> subscriber_;
    std::unique_ptr<RecordedEvents> events_;
    std::unique_ptr<BrokerSession> session_;
};

// Taken before the first connection, and more than a window's worth after it: all
// arrive, in order, and none waits at the end.
TEST_F(BrokerSessionTest, MessagesArriveInOrder) {
    startBroker();
    subscribe();
    makeSession();
    publish(0, 300);
    session_->connect();
    ASSERT_TRUE(
        until([this] { return events_->all() == std::vector<std::string>{"connected"}; }, 10s))
        << ::testing::PrintToString(events_->all());
    publish(300, 900);
    ASSERT_TRUE(until([this] { return arrived(900); }, 30s));
    expectEveryMessageInOrder(900);
    EXPECT_TRUE(until([this] { return session_->waiting() == 0; }, 10s)) << session_->waiting();
}

// The broker stops; what is published meanwhile is kept on the disk, the session ends, a
// new session of the same station and broker takes it up once the broker is back.
TEST_F(BrokerSessionTest, AnOutageAndANewSessionLoseNothing) {
    startBroker();
    subscribe();
    makeSession();
    session_->connect();
    publish(0, 20);
    ASSERT_TRUE(until([this] { return arrived(20); }, 10s));
    broker_->stop();
    ASSERT_TRUE(until(
        [this] {
            const auto all = events_->all();
            return all.size() > 1 && all[1].rfind("lost: ", 0) == 0;
        },
        20s))
        << ::testing::PrintToString(events_->all());
    publish(20, 400);
    EXPECT_GE(session_->waiting(), 380u);
    session_->disconnect(500);
    makeSession();
    EXPECT_GE(session_->waiting(), 380u) << "the new session finds what waits";
    startBroker();
    session_->connect();
    ASSERT_TRUE(until([this] { return arrived(400); }, 30s));
    expectEveryMessageInOrder(400);
}

struct Login {
    const char* what;
    const char* user;
    const char* password;
    const char* event; // the one event of the attempt
};

// A login the broker refuses ends the attempt with one event whose cause says so.
TEST_F(BrokerSessionTest, ARefusedLoginHasOneClearCause) {
    startBroker({{"press", "right password"}});
    const std::string refused = "not connected: the broker refused the login: not authorised "
                                "(check the user name and password)";
    for (const Login& login :
         {Login{"the right password", "press", "right password", "connected"},
          Login{"a wrong password", "press", "wrong", refused.c_str()},
          Login{"an unknown user", "nobody", "right password", refused.c_str()},
          Login{"no login", "", "", refused.c_str()}}) {
        SCOPED_TRACE(login.what);
        makeSession(login.user, login.password);
        session_->connect();
        EXPECT_TRUE(until([this] { return !events_->all().empty(); }, 10s, false));
        std::this_thread::sleep_for(1500ms); // a second event would come meanwhile
        EXPECT_EQ(events_->all(), std::vector<std::string>{login.event});
        session_->disconnect(500);
    }
}

} // namespace
} // namespace kelvara
