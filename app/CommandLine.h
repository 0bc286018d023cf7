#pragma once

#include "app/PlantOptions.h"

#include <QStringList>

#include <array>
#include <optional>

namespace kelvara {

// Without a display (and no -platform chosen), the application object is made on Qt's
// offscreen platform, so that the help and version texts need none and anything else
// ends with a clear message rather than Qt's abort. Called before the application object
// exists; returns whether it chose the offscreen platform.
bool drawOffscreenWithoutDisplay(int argc, char** argv);

// How the window is to start.
struct StartOptions {
    std::array<QString, 2> devices;  // --com1 DEVICE, --com2 DEVICE; empty when not given
    bool defaults = false;           // --defaults: no saved settings are read
    bool verbose = false;            // --verbose: the diagnostic log is on
    PlantOptions plant;              // --broker, --station...: where readings are published
    std::optional<bool> spreadsheet; // --spreadsheet on|off; none when not given
    QString profile;                 // --profile NAME; empty for the first one
    bool noWindow = false;           // --no-window: a station without a display
    QString model;                   // --model NAME, as the model list names it
};

struct CommandLineAnswer {
    std::optional<int> exitCode; // the program ends there with it
    StartOptions options;
};

// Answers the command line once the application object has taken Qt's own options
// (-platform, -display, -style...) out of it: prints the help or the version text, or a
// one-line error for an option the program does not know, or for a window that has no
// display to open on; these end the program. Otherwise, the options the window starts
// with. The help names `logFile`, where the diagnostic log goes.
// The settings' application name of a profile ("Kelvara", "Kelvara-second"), and its
// journal's and lock's files' suffix ("", "-second").
QString profileSuffix(const QString& profile);

// The index of the model the model list names so, or -1.
int modelIndexNamed(const QString& name);

// `instrumentsFault` says why the operator's instruments file added no models, if it did
// not: a --model that names none of the list is told it too.
CommandLineAnswer answerCommandLine(const QStringList& arguments, bool withoutDisplay,
                                    const QString& logFile,
                                    const QString& instrumentsFault = QString());

} // namespace kelvara
