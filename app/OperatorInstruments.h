#pragma once

#include <QString>

namespace kelvara {

// The operator's own instruments: instruments.json in the configuration folder, beside
// the settings (~/.config/Kelvara on Linux, %LOCALAPPDATA%\Kelvara on Windows).
QString operatorInstrumentsFile();

// Adds the instruments of the file at `path` to the model list, after the built-in
// models, before the window is made. A missing file adds none and says nothing. Returns
// the message that says why a file that is there added none (it names the file, the
// line and the field), or an empty text.
QString addOperatorInstruments(const QString& path);

// Tells why the file's instruments are left out in the diagnostic log and the error
// output (kelvara.instruments), where a station without a window is read; the window
// shows it in a box too (showInstrumentsFault).
void logInstrumentsFault(const QString& message);
void showInstrumentsFault(const QString& message);

// kelvara --check-instruments FILE: what Kelvara understood of the file, or its fault,
// with the exit status (0 for a good file, 1 otherwise).
struct InstrumentsCheck {
    int exitCode = 0;
    QString text;
};
InstrumentsCheck checkInstruments(const QString& path);

} // namespace kelvara
