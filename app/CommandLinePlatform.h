#pragma once

// What the command line says and does differently on each platform; one file per
// platform defines these and drawOffscreenWithoutDisplay (CommandLine.h).
#include <QString>

namespace kelvara {

// The help text's list of the environment variables the program reads, or "".
const char* environmentHelp();

// Whether $KELVARA_COMn names the device behind a port here.
bool environmentNamesPorts();

// Shows a text of the command line (the help, the version, an error) in a message box
// where the program has no console that shows what it prints; nothing elsewhere.
void showWithoutConsole(const QString& text, bool error);

} // namespace kelvara
