/*
 * Decides whether there is a display by reading the environment and the raw arguments, and if not,
 * names Qt's offscreen platform in the environment. It searches argv itself because Qt has not yet
 * taken its own options out of it.
 */
#include "app/CommandLine.h"
#include "app/CommandLinePlatform.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace kelvara {

namespace {

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as not set.
        if (value && *value)
            return true;
    }
    return false;
}

} // namespace

// A terminal or the journal of a service shows what the program prints.
void showWithoutConsole(const QString&, bool) {}

const char* environmentHelp() {
    return "\nEnvironment:\n"
           "  KELVARA_COM1            device behind \"Com 1\" (default /dev/ttyS0), over the\n"
           "                          one saved; --com1 goes over both\n"
           "  KELVARA_COM2            device behind \"Com 2\" (default /dev/ttyS1)\n"
           "  KELVARA_SOFFICE         office program that the Excel button starts\n"
           "                          (default soffice)\n"
           "  KELVARA_OFFICE_PROFILE  folder of an office profile of Kelvara's own, instead\n"
           "                          of the user's\n"
           "  DISPLAY, WAYLAND_DISPLAY\n"
           "                          the display; it also names the office's pipe\n"
           "                          (kelvara-0 on :0)\n";
}

bool environmentNamesPorts() {
    return true;
}

bool drawOffscreenWithoutDisplay(int argc, char** argv) {
    if (hasDisplay())
        return false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return false; // the operator chose a platform
    }
    // The last argument lets setenv replace a value: QT_QPA_PLATFORM may exist but be empty, which
    // hasDisplay passes over. Qt reads it while the application object is built, so a later call
    // would have no effect.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
}

} // namespace kelvara
