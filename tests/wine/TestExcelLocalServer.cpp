// The test server as a program of its own, registered as "Excel.Application" under
// LocalServer32 as Excel is: COM starts it on the first CreateObject and marshals every
// call between the two processes. Its spreadsheet window (TestSpreadsheet.h) belongs to
// this process, so it can be in front of or behind the program's, and keys reach it only
// by being posted to it. It runs until a file of the spreadsheet's name with ".quit"
// appended appears, as if the operator closed Excel; then every reference to it is dead.
//
//   kelvara_test_excel_server.exe /regserver    registers it and ends
#include "TestExcelObjects.h"
#include "TestSpreadsheet.h"

#include <windows.h>

#include <string>

namespace {

std::wstring programPath() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    const std::string arguments = commandLine ? commandLine : "";
    if (arguments.find("/regserver") != std::string::npos)
        return registerTestExcel(L"LocalServer32", programPath()) ? 0 : 1;
    if (arguments.find("/unregserver") != std::string::npos) {
        unregisterTestExcel();
        return 0;
    }
    if (FAILED(::CoInitialize(nullptr)))
        return 1;
    DWORD registration = 0;
    if (FAILED(::CoRegisterClassObject(kServerClass, &testExcelFactory(), CLSCTX_LOCAL_SERVER,
                                       REGCLS_MULTIPLEUSE, &registration)))
        return 1;
    ::SetTimer(nullptr, 0, 100, nullptr);
    MSG message;
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.hwnd == nullptr && test_spreadsheet::closing())
            break;
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    ::CoRevokeClassObject(registration);
    ::CoUninitialize();
    return 0;
}
