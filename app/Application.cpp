/*
 * Wraps Qt's delivery of each event in a catch-all; an event whose handling threw is reported as
 * not handled.
 */
#include "app/Application.h"

#include "app/ExceptionDisplay.h"

namespace kelvara {

KelvaraApplication::KelvaraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KelvaraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentException();
        return false;
    }
}

} // namespace kelvara
