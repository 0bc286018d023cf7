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

// A program without a window of its own is asked to end through a hidden one: "taskkill"
// without /F, a service wrapper and the session's end close every top-level window of the
// process. Runs on the main thread, whose event loop dispatches its messages.
LRESULT CALLBACK stopWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        stopRequested();
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (wParam)
            stopRequested();
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

void createStopWindow() {
    WNDCLASSW type{};
    type.lpfnWndProc = stopWindowProcedure;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.lpszClassName = L"KelvaraStopRequest";
    ::RegisterClassW(&type);
    // Never shown, so never in the task bar; a top-level window, so that it is asked to close.
    ::CreateWindowExW(WS_EX_TOOLWINDOW, type.lpszClassName, L"Kelvara", WS_POPUP, 0, 0, 0, 0,
                      nullptr, nullptr, type.hInstance, nullptr);
}

} // namespace

void onStopRequest(std::function<void()> stop) {
    stopRequested = std::move(stop);
    ::SetConsoleCtrlHandler(noteConsoleEvent, TRUE);
    createStopWindow();
}

} // namespace kelvara
