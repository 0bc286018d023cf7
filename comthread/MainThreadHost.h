#pragma once

#include <functional>
#include <string>

namespace kelvara {

// What the threads behind the window and the serial component need of the application:
// the only road from those threads to the main thread.
class MainThreadHost {
public:
    virtual ~MainThreadHost() = default;

    // Called on any thread: runs `work` on the main thread, in the order posted, once it
    // handles its events; returns at once. `work` must not throw.
    virtual void post(std::function<void()> work) = 0;

    // Called on the main thread: an information box with an OK button and no owner.
    virtual void showInformation(const std::string& caption, const std::string& text) = 0;

    // Called on the receive thread when it ends through a failure (a read error or an
    // exception from the packet handler). Must not wait for the main thread.
    virtual void reportReceiveFailure(const std::string& message) = 0;
};

} // namespace kelvara
