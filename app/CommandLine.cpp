#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace kelvara {
namespace {

const char kProgram[] = "kelvara";

const char kDescription[] =
    "Takes readings from colour-measuring instruments (Macbeth and X-Rite densitometers\n"
    "and colour meters, and the TC-6DS) over a serial line and types each one into the\n"
    "active cell of the spreadsheet. Qt's own options, such as -platform NAME,\n"
    "-display DISPLAY and -style NAME, are accepted too.";

#ifndef _WIN32
const char kEnvironment[] =
    "\nEnvironment:\n"
    "  KELVARA_COM1            device behind \"Com 1\" (default /dev/ttyS0)\n"
    "  KELVARA_COM2            device behind \"Com 2\" (default /dev/ttyS1)\n"
    "  KELVARA_SOFFICE         office program that the Excel button starts\n"
    "                          (default soffice)\n"
    "  KELVARA_OFFICE_PROFILE  folder of an office profile of Kelvara's own, instead\n"
    "                          of the user's\n"
    "  DISPLAY, WAYLAND_DISPLAY\n"
    "                          the display; it also names the office's pipe\n"
    "                          (kelvara-0 on :0)\n";

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}
#else
const char kEnvironment[] = "";
#endif

} // namespace

bool drawOffscreenWithoutDisplay(int argc, char** argv) {
#ifndef _WIN32
    if (hasDisplay())
        return false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return false; // the operator chose a platform
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
#else
    (void)argc;
    (void)argv;
    return false;
#endif
}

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
        QTextStream(stdout) << parser.helpText() << kEnvironment;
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
