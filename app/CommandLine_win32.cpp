#include "app/CommandLine.h"
#include "app/CommandLinePlatform.h"
#include "app/ExceptionDisplay.h"

#include <windows.h>

namespace kelvara {

// Windows always has a display, and the program reads no environment variables there.
const char* environmentHelp() {
    return "";
}

bool environmentNamesPorts() {
    return false;
}

// A window program has no console unless it was given one; what it prints then goes
// nowhere the operator sees.
void showWithoutConsole(const QString& text, bool error) {
    if (::GetConsoleWindow() != nullptr)
        return;
    const std::wstring caption = QString::fromLatin1(kApplicationTitle).toStdWString();
    ::MessageBoxW(nullptr, text.trimmed().toStdWString().c_str(), caption.c_str(),
                  MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

bool drawOffscreenWithoutDisplay(int, char**) {
    return false;
}

} // namespace kelvara
