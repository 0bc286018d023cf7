/*
 * Turns the argument list into either an exit code or the options to start with. answerCommandLine
 * registers the options, parses them and then works through them in a fixed order: faults of
 * parsing, the requests that only print something, the need for a display, and last the values
 * that need checking. The first one that settles the matter returns, after its text has gone
 * through tell; an answer without an exit code means that the program goes on.
 */
#include "app/CommandLine.h"
#include "app/CommandLinePlatform.h"
#include "app/OperatorInstruments.h"
#include "capture/InstrumentModels.h"

#include <QCommandLineParser>
#include <QDir>
#include <QRegularExpression>
#include <QTextStream>

namespace kelvara {
namespace {

const char kProgram[] = "kelvara";

const char kDescription[] =
    "Takes readings from colour-measuring instruments (Macbeth and X-Rite densitometers\n"
    "and colour meters, and the TC-6DS) over a serial line and types each one into the\n"
    "active cell of the spreadsheet. Qt's own options, such as -platform NAME,\n"
    "-display DISPLAY and -style NAME, are accepted too.";

// The help, the version or an error line: to the error output where `error`, and where
// the program has no console (a Windows program started from its icon), in a box too.
void tell(const QString& text, bool error = true) {
    QTextStream(error ? stderr : stdout) << text;
    showWithoutConsole(text, error);
}

QString logHelp(const QString& logFile) {
    return QStringLiteral(
               "\nThe diagnostic log (warnings; with --verbose, the way of each reading) "
               "is written to\n  %1\nand kept to three older files of 2 MB.\n")
        .arg(QDir::toNativeSeparators(logFile));
}

} // namespace

int modelIndexNamed(const QString& name) {
    // The lookup gives null for a name it does not find, which becomes -1 here; answerCommandLine
    // tests for a negative index to refuse a --model.
    const InstrumentModel* model = FindInstrumentModelNamed(name.toStdString());
    return model ? model->index : -1;
}

// The hyphen comes only with a name, so that the first profile, whose name is empty, keeps its
// file names without a suffix.
QString profileSuffix(const QString& profile) {
    return profile.isEmpty() ? QString() : QLatin1Char('-') + profile;
}

CommandLineAnswer answerCommandLine(const QStringList& arguments, bool withoutDisplay,
                                    const QString& logFile, const QString& instrumentsFault) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    // Not addHelpOption(): its --help-all would promise a list of Qt's options that only
    // process() prints, and process() ends the program with exit() before main returns.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption com1(QStringLiteral("com1"),
                                  QStringLiteral("Device behind \"Com 1\" for this run and after."),
                                  QStringLiteral("device"));
    const QCommandLineOption com2(QStringLiteral("com2"),
                                  QStringLiteral("Device behind \"Com 2\" for this run and after."),
                                  QStringLiteral("device"));
    const QCommandLineOption defaults(
        QStringLiteral("defaults"),
        QStringLiteral("Starts as on the first start, without the settings saved at the last "
                       "Quit; the next Quit saves over them."));
    const QCommandLineOption verbose(
        QStringLiteral("verbose"),
        QStringLiteral("Logs the line, each completed reading, each call to the spreadsheet "
                       "and each key to standard error and the diagnostic log "
                       "(QT_LOGGING_RULES=\"kelvara.*=true\" does the same)."));
    const QCommandLineOption spreadsheet(
        QStringLiteral("spreadsheet"),
        QStringLiteral("on: readings go to the spreadsheet too (the default); off: to the "
                       "journal and the plant's broker only. For this run and after."),
        QStringLiteral("on|off"));
    const QCommandLineOption profile(
        QStringLiteral("profile"),
        QStringLiteral("Settings (port, model, line, broker), journal files and station of "
                       "their own, so that a second Kelvara can run beside the first for "
                       "another instrument: kelvara --profile second. Letters, digits, - and _."),
        QStringLiteral("name"));
    const QCommandLineOption noWindow(
        QStringLiteral("no-window"),
        QStringLiteral("Runs as a station without a display (a service): reads the instrument "
                       "on Com 1 and sends every reading to the journal and the plant's "
                       "broker, never to a spreadsheet, until it is stopped (SIGTERM)."));
    const QCommandLineOption model(
        QStringLiteral("model"),
        QStringLiteral("The instrument's model for --no-window, as the model list names it "
                       "(default: the one saved at the last Quit)."),
        QStringLiteral("name"));
    const QCommandLineOption checkInstrumentsFile(
        QStringLiteral("check-instruments"),
        QStringLiteral("Checks an instruments file and prints what Kelvara understood of each "
                       "instrument, its fields applied to its sample line; exit status 0 when "
                       "it is good, 1 with the fault (file, line and field) when not. The "
                       "operator's own file is %1.")
            .arg(QDir::toNativeSeparators(operatorInstrumentsFile())),
        QStringLiteral("file"));
    // The parser must know each option before parse, or it would count as unknown. The plant's
    // options are declared by plantCommandLineOptions and read back by readPlantOptions below.
    parser.addOptions({com1, com2, defaults, verbose, spreadsheet, profile, noWindow, model,
                       checkInstrumentsFile});
    parser.addOptions(plantCommandLineOptions());
    // parse only reports failure, for an unknown option or one that lacks its value, and leaves
    // the printing and the exit status to this function.
    if (!parser.parse(arguments)) {
        tell(QStringLiteral("%1: %2 (kelvara --help lists the options)\n")
                 .arg(kProgram, parser.errorText()));
        return {1, {}};
    }
    // The program takes options only; a stray word, such as a profile name typed without
    // --profile, is refused rather than ignored, and the first one is named.
    if (!parser.positionalArguments().isEmpty()) {
        tell(QStringLiteral("%1: unexpected argument '%2' (kelvara --help lists the options)\n")
                 .arg(kProgram, parser.positionalArguments().constFirst()));
        return {1, {}};
    }
    // Help, version and the instruments check come before the test for a display, so that they
    // work without one. Help wins when --version is given too, and neither looks at the values of
    // the other options, so a bad --profile does not stop them.
    if (parser.isSet(help)) {
        tell(parser.helpText() + QString::fromLatin1(environmentHelp()) + logHelp(logFile), false);
        return {0, {}};
    }
    if (parser.isSet(version)) {
        tell(QStringLiteral("%1 %2\n").arg(kProgram, KELVARA_VERSION), false);
        return {0, {}};
    }
    if (parser.isSet(checkInstrumentsFile)) {
        const InstrumentsCheck check = checkInstruments(parser.value(checkInstrumentsFile));
        tell(check.text, check.exitCode != 0);
        return {check.exitCode, {}};
    }
    if (withoutDisplay && !parser.isSet(noWindow)) {
        tell(QStringLiteral("%1: no display to open the window on (DISPLAY is not set)\n")
                 .arg(kProgram));
        return {1, {}};
    }
    // From here on exitCode stays empty unless a value is refused, and each refusal returns a
    // fresh answer, so half-filled options never reach the caller.
    CommandLineAnswer answer;
    if (const auto error = readPlantOptions(parser, answer.options.plant)) {
        tell(QStringLiteral("%1: %2\n").arg(kProgram, *error));
        return {1, {}};
    }
    // Left out, the option stays without a value, which keeps "not given" apart from an explicit
    // off.
    if (parser.isSet(spreadsheet)) {
        const QString choice = parser.value(spreadsheet);
        if (choice != QLatin1String("on") && choice != QLatin1String("off")) {
            tell(QStringLiteral("%1: --spreadsheet takes on or off, not '%2'\n")
                     .arg(kProgram, choice));
            return {1, {}};
        }
        answer.options.spreadsheet = choice == QLatin1String("on");
    }
    if (parser.isSet(profile)) {
        const QString name = parser.value(profile);
        static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]{1,40}$"));
        if (!allowed.match(name).hasMatch()) {
            tell(QStringLiteral("%1: --profile takes up to 40 letters, digits, - and _, not '%2'\n")
                     .arg(kProgram, name));
            return {1, {}};
        }
        answer.options.profile = name;
    }
    answer.options.noWindow = parser.isSet(noWindow);
    answer.options.model = parser.value(model);
    // An empty model means that none was given and skips the lookup. The fault is appended after
    // arg has filled the text, so a percent sign in it is not taken for a placeholder.
    if (!answer.options.model.isEmpty() && modelIndexNamed(answer.options.model) < 0) {
        tell(QStringLiteral("%1: --model takes a name of the model list, not '%2'\n")
                 .arg(kProgram, answer.options.model) +
             (instrumentsFault.isEmpty() ? QString() : instrumentsFault + QLatin1Char('\n')));
        return {1, {}};
    }
    // value gives an empty string for an option that was not set, which is how StartOptions marks
    // a port without a device.
    answer.options.devices = {parser.value(com1), parser.value(com2)};
    answer.options.defaults = parser.isSet(defaults);
    answer.options.verbose = parser.isSet(verbose);
    return answer;
}

} // namespace kelvara
