#pragma once

#include "comthread/MainThreadHost.h"

#include <QEvent>
#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace kelvara {

// The road of the threads behind the window to the main thread, over Qt's event loop. Create it on
// the main thread: it lives there and runs the hand-offs there.
class QtMainThreadHost : public QObject, public MainThreadHost {
    Q_OBJECT
public:
    QtMainThreadHost();

    // Queues `work` for the main thread's event loop; work still queued when the host
    // goes never runs.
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

protected:
    bool event(QEvent* event) override;

private:
    const QEvent::Type runPosted_;
    ReceiveFailureHandler receiveFailed_;
    std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
};

} // namespace kelvara
