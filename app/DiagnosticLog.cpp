#include "app/DiagnosticLog.h"

#include "common/Diagnostics.h"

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

} // namespace

void installDiagnosticLog(bool verbose) {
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
