#include "app/QtMainThreadHost.h"

#include "app/ExceptionDisplay.h"
#include "app/MessageBoxes.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>

namespace kelvara {

QtMainThreadHost::QtMainThreadHost() = default;

void QtMainThreadHost::synchronize(const std::function<void()>& work) {
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    // The work runs inside Qt's event delivery, which must not see an exception: it is
    // carried back to the waiting thread instead.
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        this,
        [&work, &failure] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

void QtMainThreadHost::processMessages() {
    QCoreApplication::processEvents();
    QThread::msleep(1);
}

void QtMainThreadHost::showInformation(const std::string& caption, const std::string& text) {
    showMessageBox(
        {QMessageBox::Information, QString::fromLocal8Bit(caption), QString::fromLocal8Bit(text)});
}

void QtMainThreadHost::reportReceiveFailure(const std::string& message) {
    // The handler is read on the main thread, where it is set.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (receiveFailed_)
                receiveFailed_(message);
            else
                showException(message);
        },
        Qt::QueuedConnection);
}

} // namespace kelvara
