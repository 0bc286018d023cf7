#include "app/CommandLine.h"
#include "app/CommandLinePlatform.h"

namespace kelvara {

// Windows always has a display, and the program reads no environment variables there.
const char* environmentHelp() {
    return "";
}

bool environmentNamesPorts() {
    return false;
}

bool drawOffscreenWithoutDisplay(int, char**) {
    return false;
}

} // namespace kelvara
