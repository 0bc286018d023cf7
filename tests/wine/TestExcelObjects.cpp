// The test server's objects: Application, Workbook, Worksheet and Range with just the
// members the program uses, and the class factory that makes an Application. Every name
// lookup and every call is recorded as one line of text.
#include "TestExcelObjects.h"

#include "TestSpreadsheet.h"

#include <oaidl.h>
#include <oleauto.h>
#include <olectl.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <locale>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::mutex logMutex;
std::string recorded;

void record(const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex);
    recorded += line + "\n";
    test_spreadsheet::noteCall(line);
}

std::string narrow(const wchar_t* text, UINT length) {
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0,
                                           nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), &result[0], size, nullptr,
                          nullptr);
    return result;
}

std::string hex(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04lX", value);
    return text;
}

struct Member {
    const char* name;
    const char* answers; // the kind of object a read answers with; null for a text property
};

// Each object kind with its members; a member's DISPID is its position + 1.
const std::map<std::string, std::vector<Member>>& objectKinds() {
    static const std::map<std::string, std::vector<Member>> kinds = {
        {"Application",
         {{"Visible", nullptr},
          {"ActiveWorkbook", "Workbook"},
          {"ActiveCell", "Range"},
          {"Ready", nullptr},
          {"Hwnd", nullptr}}},
        {"Workbook", {{"ActiveSheet", "Worksheet"}}},
        {"Worksheet", {}},
        {"Range", {{"Value", nullptr}}},
    };
    return kinds;
}

class TestObject final : public IDispatch {
public:
    explicit TestObject(std::string kind) : kind_(std::move(kind)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        const std::string name = count > 0 ? narrow(names[0], ::lstrlenW(names[0])) : "";
        record("names " + kind_ + " " + name + " count=" + std::to_string(count) +
               " iid=" + (iid == IID_NULL ? "null" : "other") + " locale=" + hex(locale));
        const auto& members = objectKinds().at(kind_);
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (name == members[i].name) {
                ids[0] = static_cast<DISPID>(i + 1);
                return S_OK;
            }
        }
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT*) override {
        const auto& members = objectKinds().at(kind_);
        if (id < 1 || static_cast<std::size_t>(id) > members.size())
            return DISP_E_MEMBERNOTFOUND;
        test_spreadsheet::takePostedKeys();
        if (test_spreadsheet::busy())
            return RPC_E_CALL_REJECTED;
        const Member& member = members[static_cast<std::size_t>(id - 1)];
        std::string line = "invoke " + kind_ + "." + member.name + " locale=" + hex(locale) +
                           " flags=" + std::to_string(flags) +
                           " args=" + std::to_string(params->cArgs) +
                           " named=" + std::to_string(params->cNamedArgs);
        if (params->cNamedArgs > 0)
            line += " namedId=" + std::to_string(params->rgdispidNamedArgs[0]);
        std::string text;
        if (params->cArgs > 0) {
            const VARIANT& argument = params->rgvarg[0];
            line += " type=" + std::to_string(argument.vt);
            if (argument.vt == VT_BSTR) {
                text = narrow(argument.bstrVal, ::SysStringLen(argument.bstrVal));
                line += " text=" + text;
            } else if (argument.vt == VT_R8) {
                std::ostringstream number;
                number.imbue(std::locale::classic());
                number.precision(15);
                number << argument.dblVal;
                line += " number=" + number.str();
            }
        }
        record(line);
        // Excel answers these two while a cell is being edited, and every other call with
        // VBA_E_IGNORE.
        const std::string name = member.name;
        if (kind_ == "Application" && (name == "Ready" || name == "Hwnd") && result) {
            if (name == "Ready") {
                result->vt = VT_BOOL;
                result->boolVal = test_spreadsheet::editing() ? VARIANT_FALSE : VARIANT_TRUE;
            } else {
                result->vt = VT_I4;
                result->lVal =
                    static_cast<LONG>(reinterpret_cast<std::intptr_t>(test_spreadsheet::window()));
            }
            return S_OK;
        }
        if (test_spreadsheet::editing()) {
            record("refused while editing");
            return static_cast<HRESULT>(0x800AC472);
        }
        if (text == "refuse") {
            exception->wCode = 0;
            exception->scode = E_FAIL;
            exception->bstrDescription = ::SysAllocString(L"The server's own description");
            return DISP_E_EXCEPTION;
        }
        if ((flags & DISPATCH_PROPERTYPUT) && kind_ == "Range" && test_spreadsheet::open()) {
            const VARIANT& value = params->rgvarg[0];
            if (value.vt == VT_R8)
                test_spreadsheet::putNumber(value.dblVal);
            else
                test_spreadsheet::putText(text);
        }
        if ((flags & DISPATCH_PROPERTYGET) && member.answers && result) {
            result->vt = VT_DISPATCH;
            result->pdispVal = new TestObject(member.answers);
        }
        return S_OK;
    }

private:
    std::string kind_;
    ULONG references_ = 1;
};

class Factory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        record("create Application");
        test_spreadsheet::open();
        TestObject* application = new TestObject("Application");
        const HRESULT result = application->QueryInterface(iid, object);
        application->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory factory;

// Writes one text value; an empty name is the key's default value.
bool setText(const std::wstring& key, const wchar_t* name, const std::wstring& text) {
    HKEY opened = nullptr;
    if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                          &opened, nullptr) != ERROR_SUCCESS)
        return false;
    const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    const bool written =
        ::RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         bytes) == ERROR_SUCCESS;
    ::RegCloseKey(opened);
    return written;
}

std::wstring classText() {
    wchar_t text[64] = {};
    ::StringFromGUID2(kServerClass, text, 64);
    return text;
}

} // namespace

const CLSID kServerClass = {
    0x5c1e3d7a, 0x8b2f, 0x4c61, {0x9e, 0x0d, 0x7a, 0x4b, 0x2c, 0x9f, 0x1e, 0x11}};

IClassFactory& testExcelFactory() {
    return factory;
}

bool registerTestExcel(const wchar_t* serverKind, const std::wstring& path) {
    const std::wstring server = L"CLSID\\" + classText() + L"\\" + serverKind;
    const bool apartment = std::wstring(serverKind) == L"InprocServer32";
    return setText(L"Excel.Application\\CLSID", nullptr, classText()) &&
           setText(server, nullptr, path) &&
           (!apartment || setText(server, L"ThreadingModel", L"Apartment"));
}

void unregisterTestExcel() {
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + classText()).c_str());
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Excel.Application");
}

std::string takeRecordedCalls() {
    std::lock_guard<std::mutex> lock(logMutex);
    std::string taken;
    taken.swap(recorded);
    return taken;
}
