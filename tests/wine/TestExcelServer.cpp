// The test server as a DLL registered as "Excel.Application": it serves in the caller's
// apartment, so that the Windows back ends' tests can read its record of calls at once.
#include "TestExcelObjects.h"

#include <olectl.h>
#include <windows.h>

#include <string>

namespace {

// The path of this DLL, for the registry.
std::wstring modulePath() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&modulePath), &module);
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

} // namespace

extern "C" {

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID iid, void** object) {
    if (classId != kServerClass)
        return CLASS_E_CLASSNOTAVAILABLE;
    return testExcelFactory().QueryInterface(iid, object);
}

// regsvr32: "Excel.Application" is this class, served by this DLL in the caller's
// apartment.
HRESULT STDAPICALLTYPE DllRegisterServer() {
    return registerTestExcel(L"InprocServer32", modulePath()) ? S_OK : SELFREG_E_CLASS;
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
    unregisterTestExcel();
    return S_OK;
}

// Stays loaded, so that the test can read the record at any time.
HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return S_FALSE;
}

__declspec(dllexport) const char* TakeRecordedCalls() {
    static std::string taken;
    taken = takeRecordedCalls();
    return taken.c_str();
}
}
