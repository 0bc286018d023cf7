#pragma once

#include <QLoggingCategory>

namespace kelvara {

// The program's diagnostic log in Qt's logging categories, one for each part of a
// reading's way: kelvara.serial (the port, each block's size, the system's text of every
// error), kelvara.capture (each completed line), kelvara.delivery (each call to the
// spreadsheet and its answer), kelvara.keys (each key and where it went). Off by default;
// QT_LOGGING_RULES="kelvara.*=true" or --verbose switches them on.
Q_DECLARE_LOGGING_CATEGORY(serialLog)
Q_DECLARE_LOGGING_CATEGORY(captureLog)
Q_DECLARE_LOGGING_CATEGORY(deliveryLog)
Q_DECLARE_LOGGING_CATEGORY(keysLog)

// Sends what the layers below the window note to these categories; with `verbose`, all
// four are on (QT_LOGGING_RULES still has the last word). Every message the program logs
// (these categories as they are on, kelvara.plant, Qt's own warnings) also goes to
// kelvara.log in `folder`, which rotates (RotatingLogFile), so that it can be read where
// no console shows the error output, as on Windows.
void installDiagnosticLog(bool verbose, const QString& folder);

// The file the log goes to in a folder, for the help and the picture's menu.
QString diagnosticLogFile(const QString& folder);

} // namespace kelvara
