#pragma once

#include <functional>
#include <string>

namespace kelvara {

// What the receive thread and the serial component need of the application:
// the only road from the receive thread to the main thread.
class MainThreadHost {
public:
    virtual ~MainThreadHost() = default;

    // Called on the receive thread: runs `work` on the main thread and waits until it
    // has returned. `work` runs only while the main thread handles its events. `work` may
    // throw: the main thread goes on, and synchronize() throws the same exception on the
    // calling thread.
    virtual void synchronize(const std::function<void()>& work) = 0;

    // Called on the main thread: handles every pending event of the main thread,
    // including work waiting in synchronize().
    virtual void processMessages() = 0;

    // Called on the main thread: an information box with an OK button and no owner.
    virtual void showInformation(const std::string& caption, const std::string& text) = 0;

    // Called on the receive thread when it ends through a failure (a read error or an
    // exception from the packet handler). Must not wait for the main thread.
    virtual void reportReceiveFailure(const std::string& message) = 0;
};

} // namespace kelvara
