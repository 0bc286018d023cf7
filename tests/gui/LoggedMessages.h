#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

namespace kelvara::test {

// Every message logged while it lives, as "category: text", each passed on to the handler
// before it too; from any thread.
class LoggedMessages {
public:
    LoggedMessages() {
        current() = this;
        previous_ = qInstallMessageHandler(&record);
    }
    ~LoggedMessages() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    LoggedMessages(const LoggedMessages&) = delete;
    LoggedMessages& operator=(const LoggedMessages&) = delete;

    // The lines so far that hold `text`.
    QStringList containing(const QString& text) const {
        QMutexLocker lock(&mutex_);
        return lines_.filter(text);
    }

private:
    static LoggedMessages*& current() {
        static LoggedMessages* logged = nullptr;
        return logged;
    }
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        LoggedMessages* logged = current();
        if (!logged)
            return;
        {
            QMutexLocker lock(&logged->mutex_);
            logged->lines_.append(QString::fromLatin1(context.category) + QStringLiteral(": ") +
                                  text);
        }
        if (logged->previous_)
            logged->previous_(type, context, text);
    }

    QtMessageHandler previous_ = nullptr;
    mutable QMutex mutex_;
    QStringList lines_;
};

} // namespace kelvara::test
