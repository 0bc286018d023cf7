// Kelvara: takes readings from colour-measuring instruments over a serial line and
// types each value into the operator's spreadsheet.
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/ExceptionDisplay.h"
#include "app/MainForm.h"
#include "delivery/ComApartment.h"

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
    // Read once the application object has taken Qt's own options out of the arguments.
    if (const auto exitCode =
            kelvara::answerCommandLine(kelvara::KelvaraApplication::arguments(), withoutDisplay))
        return *exitCode;
    try {
        kelvara::TMainForm MainForm;
        MainForm.show();
        kelvara::KelvaraApplication::exec();
    } catch (...) {
        kelvara::showCurrentException();
    }
    return 0;
}
