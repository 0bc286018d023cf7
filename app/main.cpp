// Kelvara: takes readings from colour-measuring instruments over a serial line and
// types each value into the operator's spreadsheet.
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/CommandLinePlatform.h"
#include "app/DiagnosticLog.h"
#include "app/ExceptionDisplay.h"
#include "app/MainForm.h"
#include "app/OperatorInstruments.h"
#include "app/OperatorSettings.h"
#include "app/PlantPublishing.h"
#include "app/ProgramLock.h"
#include "app/StationWithoutWindow.h"
#include "delivery/ComApartment.h"
#include "journal/ReadingJournal.h"

#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <chrono>
#include <cstdio>
#include <optional>

namespace {

// The settings saved at the last Quit (an INI file in the user's configuration folder, the
// registry on Windows), then the devices named by the environment and the command line.
// Returns the ports whose device the environment names for this run alone.
std::array<bool, 2> restoreStart(kelvara::TMainForm& form, QSettings& settings,
                                 const kelvara::StartOptions& options) {
    if (!options.defaults)
        kelvara::restoreOperatorSettings(form, settings);
    std::array<bool, 2> fromEnvironment = {false, false};
    for (int port = 0; port < 2; ++port) {
        const QString variable = QStringLiteral("KELVARA_COM%1").arg(port + 1);
        if (kelvara::environmentNamesPorts() &&
            !qEnvironmentVariableIsEmpty(variable.toLatin1().constData())) {
            form.setPortDevice(port, QString());
            fromEnvironment.at(port) = true;
        }
        if (!options.devices.at(port).isEmpty()) {
            form.setPortDevice(port, options.devices.at(port));
            fromEnvironment.at(port) = false;
        }
    }
    return fromEnvironment;
}

// A station without a window takes the model, the colour and the device from the command
// line, the environment and the profile's settings, in that order.
int runWithoutWindow(const kelvara::StartOptions& options, QSettings& settings,
                     kelvara::ReadingJournal& journal, kelvara::PlantPublishing* plant) {
    const kelvara::SavedStation saved = kelvara::savedStation(settings);
    kelvara::StationChoice choice;
    choice.modelIndex =
        kelvara::modelIndexNamed(!options.model.isEmpty() ? options.model : saved.model);
    if (choice.modelIndex < 0) {
        std::fprintf(stderr, "kelvara: --no-window needs the instrument's model: --model NAME, "
                             "as the model list names it\n");
        return 1;
    }
    choice.colourIndex = saved.colour;
    choice.device = options.devices[0];
    if (choice.device.isEmpty() && kelvara::environmentNamesPorts())
        choice.device = qEnvironmentVariable("KELVARA_COM1");
    if (choice.device.isEmpty())
        choice.device = saved.device;
    return kelvara::runStationWithoutWindow(choice, journal, plant);
}

// Takes the profile's lock; false, once the operator has been told, while another Kelvara
// holds it.
bool holdProfile(QLockFile& lock, const QString& profile, bool withWindow) {
    if (kelvara::takeProgramLock(lock))
        return true;
    const QString running =
        profile.isEmpty()
            ? QStringLiteral("Kelvara is already running")
            : QStringLiteral("Kelvara is already running with the profile \"%1\"").arg(profile);
    const QString text =
        running + QStringLiteral(". A second Kelvara, for another instrument, keeps its settings "
                                 "and its journal apart with a profile of its own: start it "
                                 "with kelvara --profile and a name, such as --profile second.");
    std::fprintf(stderr, "kelvara: %s\n", text.toLocal8Bit().constData());
    if (withWindow)
        kelvara::showException(text.toStdString());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // The spreadsheet automation needs COM on this thread, as a single-threaded
    // apartment, from the start to the very end.
    kelvara::ComApartment com;
    const bool withoutDisplay = kelvara::drawOffscreenWithoutDisplay(argc, argv);
    kelvara::KelvaraApplication application(argc, argv);
    // The title is the caption of the exception display's boxes, which set it
    // themselves; an application display name would also change every window title.
    kelvara::KelvaraApplication::setApplicationName(
        QString::fromLatin1(kelvara::kApplicationTitle));
    // The program's data folder (~/.local/share/Kelvara, %LOCALAPPDATA%\Kelvara), named
    // here because the application's own name is the caption of its message boxes.
    const QString dataFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/Kelvara");
    const QString logFolder = dataFolder + QStringLiteral("/log");
    // The operator's instruments join the model list before anything reads it (--model
    // NAME too); why a file added none is told once the program goes on.
    const QString instrumentsFault =
        kelvara::addOperatorInstruments(kelvara::operatorInstrumentsFile());
    // Read once the application object has taken Qt's own options out of the arguments.
    const kelvara::CommandLineAnswer answer =
        kelvara::answerCommandLine(kelvara::KelvaraApplication::arguments(), withoutDisplay,
                                   kelvara::diagnosticLogFile(logFolder), instrumentsFault);
    if (answer.exitCode)
        return *answer.exitCode;
    kelvara::installDiagnosticLog(answer.options.verbose, logFolder);
    kelvara::logInstrumentsFault(instrumentsFault);
    const QString profile = kelvara::profileSuffix(answer.options.profile);
    // One Kelvara for each profile: its settings and its journal's files are its alone.
    QLockFile profileLock(dataFolder + QStringLiteral("/kelvara%1.lock").arg(profile));
    if (!holdProfile(profileLock, answer.options.profile, !answer.options.noWindow))
        return 1;
    try {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kelvara"),
                           QStringLiteral("Kelvara") + profile);
        kelvara::ReadingJournal journal((dataFolder + QStringLiteral("/journal")).toStdString(),
                                        &std::chrono::system_clock::now, profile.toStdString());
        // Plant publishing where the build has a client library to publish with.
        std::optional<kelvara::PlantPublishing> plant;
        if (kelvara::mqttClientBuilt()) {
            plant.emplace(settings, dataFolder);
            plant->setProfile(answer.options.profile);
            plant->setBoxes(!answer.options.noWindow);
            plant->start(answer.options.plant, answer.options.defaults);
        } else if (answer.options.plant.any()) {
            const char text[] = "This build of Kelvara cannot publish to a broker: it has no "
                                "MQTT client";
            std::fprintf(stderr, "kelvara: %s\n", text);
            if (!answer.options.noWindow)
                kelvara::showException(text);
        }
        if (answer.options.noWindow)
            return runWithoutWindow(answer.options, settings, journal, plant ? &*plant : nullptr);
        kelvara::TMainForm MainForm;
        MainForm.setJournal(&journal);
        MainForm.setLogFolder(logFolder);
        if (plant) {
            MainForm.setPlantPublishing(&*plant);
            plant->showStateOn(MainForm.ToolbarButton971);
        }
        const std::array<bool, 2> fromEnvironment =
            restoreStart(MainForm, settings, answer.options);
        if (answer.options.spreadsheet)
            MainForm.setSpreadsheetOn(*answer.options.spreadsheet);
        MainForm.show();
        if (!instrumentsFault.isEmpty()) // in front of the window, once it is there
            QTimer::singleShot(0, &MainForm, [&instrumentsFault] {
                kelvara::showInstrumentsFault(instrumentsFault);
            });
        kelvara::KelvaraApplication::exec();
        // A device the operator did not choose in the window stays this run's alone.
        std::array<bool, 2> keepSavedDevice = fromEnvironment;
        for (int port = 0; port < 2; ++port)
            keepSavedDevice.at(port) =
                fromEnvironment.at(port) && MainForm.portDevice(port).isEmpty();
        kelvara::saveOperatorSettings(MainForm, settings, keepSavedDevice);
    } catch (...) {
        kelvara::showCurrentException();
    }
    return 0;
}
