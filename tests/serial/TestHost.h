#pragma once

#include "comthread/MainThreadHost.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvara::test {

// A main thread for tests: hand-offs wait in a queue until the test thread handles
// its "events" with processMessages() or pumpUntil(). What a hand-off throws goes back
// to the thread that waits for it, as the window's host does.
class TestHost : public MainThreadHost {
public:
    void synchronize(const std::function<void()>& work) override {
        std::unique_lock<std::mutex> lock(mutex_);
        Item item{&work, false, nullptr};
        queue_.push_back(&item);
        changed_.notify_all();
        changed_.wait(lock, [&] { return item.done; });
        if (item.failure)
            std::rethrow_exception(item.failure);
    }

    void processMessages() override {
        for (;;) {
            Item* item = nullptr;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (queue_.empty())
                    break;
                item = queue_.front();
                queue_.pop_front();
            }
            std::exception_ptr failure;
            try {
                (*item->work)();
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(mutex_);
            item->failure = failure;
            item->done = true;
            changed_.notify_all();
        }
        if (onProcessMessages)
            onProcessMessages();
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

    // Waits, without handling events, until a hand-off is waiting.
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
    std::function<void()> onProcessMessages;

private:
    struct Item {
        const std::function<void()>* work;
        bool done;
        std::exception_ptr failure; // what `work` threw, for the waiting thread
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item*> queue_;
    std::vector<std::string> failures_;
};

} // namespace kelvara::test
