#pragma once

#include "comthread/MainThreadHost.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvara::test {

// A main thread for tests: posted work waits in a queue until the test thread handles
// its "events" with processMessages() or pumpUntil().
class TestHost : public MainThreadHost {
public:
    void post(std::function<void()> work) override {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(work));
        changed_.notify_all();
    }

    void processMessages() {
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (queue_.empty())
                    break;
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            work();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void showInformation(const std::string& caption, const std::string& text) override {
        information.push_back({caption, text});
    }

    void reportReceiveFailure(const std::string& message) override {
        std::lock_guard<std::mutex> lock(mutex_);
        failures_.push_back(message);
        changed_.notify_all();
    }

    // Handles events until `done` holds or the time is up; returns `done`'s last value.
    bool pumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            processMessages();
        }
        return true;
    }

    // Waits, without handling events, until work is posted.
    bool waitForHandOff(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return !queue_.empty(); });
    }

    std::vector<std::string> failures() {
        std::lock_guard<std::mutex> lock(mutex_);
        return failures_;
    }

    struct Information {
        std::string caption;
        std::string text;
    };
    std::vector<Information> information;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::string> failures_;
};

} // namespace kelvara::test
