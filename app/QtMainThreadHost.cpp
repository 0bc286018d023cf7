#include "app/QtMainThreadHost.h"

#include "app/ExceptionDisplay.h"
#include "app/MessageBoxes.h"

#include <QCoreApplication>

namespace kelvara {

QtMainThreadHost::QtMainThreadHost()
    : runPosted_(static_cast<QEvent::Type>(QEvent::registerEventType())) {}

// The work waits in a queue of the host's own; Qt's event queue only wakes the main thread
// for it. Posting an event asks nothing of Qt about the posting thread, which stays a
// stranger to Qt: Qt keeps records of threads that call into it otherwise, and clears them
// only as the threads end, which may be while the application object goes.
void QtMainThreadHost::post(std::function<void()> work) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wake = posted_.empty();
        posted_.push_back(std::move(work));
    }
    if (wake)
        QCoreApplication::postEvent(this, new QEvent(runPosted_));
}

// Runs what is queued, in order. Before each piece of work, an event is left for the rest,
// so that work posted meanwhile also runs inside a nested event loop (a message box) that
// the work opens; afterwards that event finds nothing left.
bool QtMainThreadHost::event(QEvent* event) {
    if (event->type() != runPosted_)
        return QObject::event(event);
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (posted_.empty())
                return true;
            work = std::move(posted_.front());
            posted_.pop_front();
            if (!posted_.empty())
                QCoreApplication::postEvent(this, new QEvent(runPosted_));
        }
        work();
    }
}

void QtMainThreadHost::showInformation(const std::string& caption, const std::string& text) {
    showMessageBox(
        {QMessageBox::Information, QString::fromLocal8Bit(caption), QString::fromLocal8Bit(text)});
}

void QtMainThreadHost::reportReceiveFailure(const std::string& message) {
    // The handler is read on the main thread, where it is set.
    post([this, message] {
        if (receiveFailed_)
            receiveFailed_(message);
        else
            showException(message);
    });
}

} // namespace kelvara
