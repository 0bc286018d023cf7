#pragma once

// What the command line says and does differently on each platform; one file per
// platform defines these and drawOffscreenWithoutDisplay (CommandLine.h).
namespace kelvara {

// The help text's list of the environment variables the program reads, or "".
const char* environmentHelp();

// Whether $KELVARA_COMn names the device behind a port here.
bool environmentNamesPorts();

} // namespace kelvara
