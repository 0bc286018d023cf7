#pragma once

#include "comthread/MainThreadHost.h"

#include <QObject>

namespace kelvara {

// The receive thread's road to the main thread, over Qt's event loop. Create it on the
// main thread: it lives there and runs the hand-offs there.
class QtMainThreadHost : public QObject, public MainThreadHost {
    Q_OBJECT
public:
    QtMainThreadHost();

    // Runs `work` in the main thread's event loop and waits for it; runs it directly
    // when called on the main thread. An exception from `work` is raised again here.
    void synchronize(const std::function<void()>& work) override;
    // Handles pending events, then yields the processor for a moment so that a loop
    // waiting for the receive thread does not spin.
    void processMessages() override;
    void showInformation(const std::string& caption, const std::string& text) override;
    // Queues the message for the exception display without waiting for the main thread.
    void reportReceiveFailure(const std::string& message) override;
};

} // namespace kelvara
