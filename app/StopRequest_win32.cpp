#include "app/StopRequest.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

namespace kelvara {
namespace {

std::function<void()> stopRequested;

// Called on a thread of the system's: the stop runs on the main thread.
BOOL WINAPI noteConsoleEvent(DWORD) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), stopRequested, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

void onStopRequest(std::function<void()> stop) {
    stopRequested = std::move(stop);
    ::SetConsoleCtrlHandler(noteConsoleEvent, TRUE);
}

} // namespace kelvara
