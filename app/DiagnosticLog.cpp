#include "app/DiagnosticLog.h"

#include "common/Diagnostics.h"
#include "common/RecordTime.h"
#include "common/RotatingLogFile.h"

#include <QDir>

#include <chrono>
#include <filesystem>

namespace kelvara {

Q_LOGGING_CATEGORY(serialLog, "kelvara.serial", QtInfoMsg)
Q_LOGGING_CATEGORY(captureLog, "kelvara.capture", QtInfoMsg)
Q_LOGGING_CATEGORY(deliveryLog, "kelvara.delivery", QtInfoMsg)
Q_LOGGING_CATEGORY(keysLog, "kelvara.keys", QtInfoMsg)

namespace {

const QLoggingCategory& categoryOf(DiagnosticChannel channel) {
    switch (channel) {
    case DiagnosticChannel::serial:
        return serialLog();
    case DiagnosticChannel::capture:
        return captureLog();
    case DiagnosticChannel::delivery:
        return deliveryLog();
    case DiagnosticChannel::keys:
        break;
    }
    return keysLog();
}

// Never destroyed: Qt may log while the program's statics go, and each line is on its way
// to the disk as it is written.
RotatingLogFile* logFile = nullptr;
QtMessageHandler consoleHandler = nullptr;

const char* levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        break;
    }
    return "fatal";
}

// Into the file first: a fatal message ends the program in the console's handler.
void logMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    logFile->write(isoTime(std::chrono::system_clock::now()) + ' ' +
                   (context.category ? context.category : "default") + ' ' + levelName(type) +
                   ": " + message.toStdString());
    consoleHandler(type, context, message);
}

} // namespace

QString diagnosticLogFile(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("kelvara.log"));
}

void installDiagnosticLog(bool verbose, const QString& folder) {
    logFile = new RotatingLogFile(std::filesystem::u8path(folder.toStdString()));
    consoleHandler = qInstallMessageHandler(logMessage);
    if (verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("kelvara.*.debug=true"));
    Diagnostics::install(
        [](DiagnosticChannel channel) { return categoryOf(channel).isDebugEnabled(); },
        [](DiagnosticChannel channel, const std::string& text) {
            // Only called when the category is on.
            QMessageLogger(nullptr, 0, nullptr, categoryOf(channel).categoryName())
                    .debug()
                    .noquote()
                << QString::fromStdString(text);
        });
}

} // namespace kelvara
