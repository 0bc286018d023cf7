#include "app/QtMainThreadHost.h"

#include "app/ExceptionDisplay.h"
#include "app/MessageBoxes.h"

#include <QCoreApplication>

namespace kelvara {

QtMainThreadHost::QtMainThreadHost() = default;

void QtMainThreadHost::post(std::function<void()> work) {
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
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
