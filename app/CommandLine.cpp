#include "app/CommandLine.h"
#include "app/CommandLinePlatform.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace kelvara {
namespace {

const char kProgram[] = "kelvara";

const char kDescription[] =
    "Takes readings from colour-measuring instruments (Macbeth and X-Rite densitometers\n"
    "and colour meters, and the TC-6DS) over a serial line and types each one into the\n"
    "active cell of the spreadsheet. Qt's own options, such as -platform NAME,\n"
    "-display DISPLAY and -style NAME, are accepted too.";

} // namespace

std::optional<int> answerCommandLine(const QStringList& arguments, bool withoutDisplay) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    // Not addHelpOption(): its --help-all would promise a list of Qt's options that only
    // process() prints, and process() ends the program with exit() before main returns.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    if (!parser.parse(arguments)) {
        QTextStream(stderr) << kProgram << ": " << parser.errorText()
                            << " (kelvara --help lists the options)\n";
        return 1;
    }
    if (!parser.positionalArguments().isEmpty()) {
        QTextStream(stderr) << kProgram << ": unexpected argument '"
                            << parser.positionalArguments().constFirst()
                            << "' (kelvara --help lists the options)\n";
        return 1;
    }
    if (parser.isSet(help)) {
        QTextStream(stdout) << parser.helpText() << environmentHelp();
        return 0;
    }
    if (parser.isSet(version)) {
        QTextStream(stdout) << kProgram << ' ' << KELVARA_VERSION << '\n';
        return 0;
    }
    if (withoutDisplay) {
        QTextStream(stderr) << kProgram
                            << ": no display to open the window on (DISPLAY is not set)\n";
        return 1;
    }
    return std::nullopt;
}

} // namespace kelvara
