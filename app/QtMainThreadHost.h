#pragma once

#include "comthread/MainThreadHost.h"

#include <QObject>

#include <functional>

namespace kelvara {

// The road of the threads behind the window to the main thread, over Qt's event loop. Create it on
// the main thread: it lives there and runs the hand-offs there.
class QtMainThreadHost : public QObject, public MainThreadHost {
    Q_OBJECT
public:
    QtMainThreadHost();

    // Queues `work` in the main thread's event loop; work posted after the host is gone
    // never runs.
    void post(std::function<void()> work) override;
    void showInformation(const std::string& caption, const std::string& text) override;
    // Queues the message for the receive-failure handler, or for the exception display
    // when there is none, without waiting for the main thread.
    void reportReceiveFailure(const std::string& message) override;

    // What the main thread does with a failure that ended the receive thread; empty for
    // the exception display alone.
    using ReceiveFailureHandler = std::function<void(const std::string& message)>;
    void setReceiveFailureHandler(ReceiveFailureHandler handler) {
        receiveFailed_ = std::move(handler);
    }

private:
    ReceiveFailureHandler receiveFailed_;
};

} // namespace kelvara
