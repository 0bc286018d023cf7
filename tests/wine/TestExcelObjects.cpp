// The test server's objects: Application, Workbooks, Workbook, Windows, Window, Worksheet and
// Range with just the members the program uses, and the class factory that makes an
// Application. Every name lookup and every call is recorded as one line of text.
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

// Guards `recorded`, which calls append to and takeRecordedCalls empties.
std::mutex logMutex;
std::string recorded;

// Each line goes to two places: the text that takeRecordedCalls hands out and the spreadsheet's
// own events. The mutex isn't recursive and is held during noteCall, so nothing noteCall does may
// lead back here.
void record(const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex);
    recorded += line + "\n";
    test_spreadsheet::noteCall(line);
}

// Converts in two passes, first for the size and then into the string. The length is given, so no
// terminator is counted and a zero length gives an empty string.
std::string narrow(const wchar_t* text, UINT length) {
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0,
                                           nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), &result[0], size, nullptr,
                          nullptr);
    return result;
}

// At least four digits, padded with zeros: locale 1033 becomes "0409".
std::string hex(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04lX", value);
    return text;
}

struct Member {
    const char* name;
    bool answeredWhileEditing; // Excel answers it while a cell is being edited
};

// Each object kind with its members; a member's DISPID is its position + 1.
const std::map<std::string, std::vector<Member>>& objectKinds() {
    // GetIDsOfNames and Invoke both index these lists, so a member's place is its identity:
    // Application's "Hwnd" is fifth and has DISPID 5. A kind with an empty list, such as
    // Worksheet, can be held by a client but has no names to find.
    static const std::map<std::string, std::vector<Member>> kinds = {
        {"Application",
         {{"Visible", false},
          {"ActiveWorkbook", false},
          {"ActiveCell", false},
          {"Ready", true},
          {"Hwnd", true},
          {"Workbooks", false}}},
        {"Workbooks", {{"Count", false}, {"Item", false}}},
        {"Workbook", {{"ActiveSheet", false}, {"FullName", false}, {"Windows", false}}},
        {"Windows", {{"Count", false}, {"Item", false}}},
        {"Window", {{"Hwnd", false}, {"Caption", false}, {"ActiveCell", false}}},
        {"Worksheet", {}},
        {"Range", {{"Value", false}, {"Address", false}}},
    };
    return kinds;
}

// The classic locale keeps the decimal mark a point whatever the user's settings, and 15 digits
// hide binary rounding: 0.1 + 0.2 is written "0.3".
std::string numberText(double number) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(15);
    text << number;
    return text.str();
}

void answerNumber(VARIANT* result, long number) {
    result->vt = VT_I4;
    result->lVal = number;
}

// The string is allocated at its measured length and then filled in place; SysAllocStringLen adds
// the terminator itself. It belongs to the caller, who frees it with the VARIANT.
void answerText(VARIANT* result, const std::string& text) {
    const int length =
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    result->vt = VT_BSTR;
    result->bstrVal = ::SysAllocStringLen(nullptr, static_cast<UINT>(length));
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result->bstrVal,
                          length);
}

// Gives the caller a reference without adding one, so `object` must come with a reference to give
// away: a new TestObject starts with one, and workbookObject adds one. Null is a valid answer and
// means no object.
void answerObject(VARIANT* result, IDispatch* object) {
    result->vt = VT_DISPATCH;
    result->pdispVal = object;
}

// An object of the spreadsheet: the application, or one that belongs to a workbook (its
// number; a range also has its cell). Calls to an object of a closed workbook fail as COM
// fails them once Excel has disconnected it.
class TestObject final : public IDispatch {
public:
    // Workbook 0 means the object belongs to no workbook, so Invoke never treats it as
    // disconnected.
    explicit TestObject(std::string kind, int workbook = 0, test_spreadsheet::CellPlace cell = {})
        : kind_(std::move(kind)), workbook_(workbook), cell_(cell) {}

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
    // The cheapest call a client can make: it asks nothing of the spreadsheet.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        record("typeinfo count " + kind_);
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

    // Finds only the first name; further ones show up in the record as the count. The comparison
    // is exact, including case. A lookup doesn't check for a closed workbook, a busy server or an
    // edited cell, so it can succeed where the Invoke after it fails.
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

    // The order of the checks decides what a client sees: an unknown id, then a closed workbook, a
    // busy server, an edited cell and last the member itself. The full "invoke" line is written
    // only after the first three have passed, so a rejected call leaves no such line.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT*) override {
        const auto& members = objectKinds().at(kind_);
        if (id < 1 || static_cast<std::size_t>(id) > members.size())
            return DISP_E_MEMBERNOTFOUND;
        // Keys already posted move the cursor before the call is answered, so a client that posts
        // a key and then asks for ActiveCell gets the place after the key, unless keys are being
        // held late.
        test_spreadsheet::catchUp();
        const Member& member = members[static_cast<std::size_t>(id - 1)];
        if (workbook_ && !test_spreadsheet::isOpen(workbook_)) {
            record("disconnected " + kind_ + "." + member.name);
            return RPC_E_DISCONNECTED;
        }
        if (test_spreadsheet::busy())
            return RPC_E_CALL_REJECTED;
        std::string line = "invoke " + kind_ + "." + member.name + " locale=" + hex(locale) +
                           " flags=" + std::to_string(flags) +
                           " args=" + std::to_string(params->cArgs) +
                           " named=" + std::to_string(params->cNamedArgs);
        // A property put names its value with DISPID_PROPERTYPUT, which is -3, so such a call is
        // recorded with "namedId=-3".
        if (params->cNamedArgs > 0)
            line += " namedId=" + std::to_string(params->rgdispidNamedArgs[0]);
        std::string text;
        // IDispatch passes arguments last to first, so rgvarg[0] is the last argument. It is the
        // only one whose type and value are recorded.
        if (params->cArgs > 0) {
            const VARIANT& argument = params->rgvarg[0];
            line += " type=" + std::to_string(argument.vt);
            if (argument.vt == VT_BSTR) {
                text = narrow(argument.bstrVal, ::SysStringLen(argument.bstrVal));
                line += " text=" + text;
            } else if (argument.vt == VT_R8) {
                line += " number=" + numberText(argument.dblVal);
            } else if (argument.vt == VT_I4) {
                line += " number=" + std::to_string(argument.lVal);
            }
        }
        record(line);
        // While a cell is edited, only members of Application marked in the table get through. The
        // call has been recorded by now, so the record shows both the attempt and its refusal.
        if (test_spreadsheet::editing() &&
            !(kind_ == "Application" && member.answeredWhileEditing)) {
            record("refused while editing");
            return static_cast<HRESULT>(0x800AC472);
        }
        // The text "refuse" as last argument makes a call fail with a full exception, so that a
        // test can check how the client reports one. The description is a new BSTR that passes to
        // the caller.
        if (text == "refuse") {
            exception->wCode = 0;
            exception->scode = E_FAIL;
            exception->bstrDescription = ::SysAllocString(L"The server's own description");
            return DISP_E_EXCEPTION;
        }
        const std::string name = member.name;
        // Only Range.Value changes anything; a put to any other member succeeds without effect. A
        // double is stored as a number, and other values go in through `text`, which is filled
        // from a BSTR only.
        if (flags & DISPATCH_PROPERTYPUT) {
            if (kind_ == "Range" && name == "Value") {
                const VARIANT& value = params->rgvarg[0];
                if (value.vt == VT_R8)
                    test_spreadsheet::putNumber(workbook_, cell_, value.dblVal);
                else
                    test_spreadsheet::putText(workbook_, cell_, text);
            }
            return S_OK;
        }
        // A caller that passes no result wants no answer, so no object is made that nobody would
        // release.
        if (!result)
            return S_OK;
        if (name == "Item")
            return item(params, result);
        return answer(name, result);
    }

private:
    // A property read.
    HRESULT answer(const std::string& name, VARIANT* result) {
        using namespace test_spreadsheet;
        // Zero when no workbook is open; the branches below then answer with no object or a window
        // number of 0.
        const int active = activeWorkbook();
        if (kind_ == "Application") {
            if (name == "Ready") {
                // The opposite of editing. The table lets Ready through while a cell is edited, so
                // a client can ask it until it turns true.
                result->vt = VT_BOOL;
                result->boolVal = editing() ? VARIANT_FALSE : VARIANT_TRUE;
            } else if (name == "Hwnd") {
                answerNumber(result, windowNumber(windowOf(active)));
            } else if (name == "ActiveWorkbook") {
                answerObject(result, active ? workbookObject(active) : nullptr);
            } else if (name == "ActiveCell") {
                // The range keeps the cell the cursor is on now. If the cursor moves later, this
                // object still means the old cell, and the client has to ask for ActiveCell again.
                answerObject(result,
                             active ? new TestObject("Range", active, cursorOf(active)) : nullptr);
            } else if (name == "Workbooks") {
                answerObject(result, new TestObject("Workbooks"));
            }
        } else if (kind_ == "Workbooks" && name == "Count") {
            answerNumber(result, static_cast<long>(openWorkbooks().size()));
        } else if (kind_ == "Workbook") {
            if (name == "ActiveSheet")
                answerObject(result, new TestObject("Worksheet", workbook_));
            else if (name == "FullName")
                answerText(result, fullNameOf(workbook_));
            else if (name == "Windows")
                answerObject(result, new TestObject("Windows", workbook_));
        } else if (kind_ == "Windows" && name == "Count") {
            // Each workbook has exactly one window, which is why item accepts only index 1 for
            // this kind.
            answerNumber(result, 1);
        } else if (kind_ == "Window") {
            if (name == "Hwnd")
                answerNumber(result, windowNumber(windowOf(workbook_)));
            else if (name == "Caption")
                answerText(result, nameOf(workbook_));
            else if (name == "ActiveCell")
                answerObject(result, new TestObject("Range", workbook_, cursorOf(workbook_)));
        } else if (kind_ == "Range" && name == "Address") {
            answerText(result, addressOf(cell_.row, cell_.column));
        }
        return S_OK;
    }

    // Item(index) of a collection, counted from 1.
    HRESULT item(DISPPARAMS* params, VARIANT* result) {
        // Converts the index to a long, so a double 2.0 or the text "2" both mean 2. What can't be
        // converted is a type mismatch, not a bad index.
        VARIANT index;
        ::VariantInit(&index);
        if (params->cArgs != 1 || FAILED(::VariantChangeType(&index, &params->rgvarg[0], 0, VT_I4)))
            return DISP_E_TYPEMISMATCH;
        if (kind_ == "Windows") {
            if (index.lVal != 1)
                return DISP_E_BADINDEX;
            answerObject(result, new TestObject("Window", workbook_));
            return S_OK;
        }
        // The index counts open workbooks only and isn't the workbook's number: with workbook 1
        // closed and 2 and 3 open, Item(1) is workbook 2.
        const std::vector<int> open = test_spreadsheet::openWorkbooks();
        if (index.lVal < 1 || index.lVal > static_cast<long>(open.size()))
            return DISP_E_BADINDEX;
        answerObject(result, workbookObject(open[static_cast<std::size_t>(index.lVal - 1)]));
        return S_OK;
    }

    // Window handles go out as 32-bit numbers, as Excel's "Hwnd" is a Long.
    static long windowNumber(HWND window) {
        // Window handles have only 32 significant bits, even in a 64-bit process, so the cut loses
        // nothing.
        return static_cast<long>(reinterpret_cast<std::intptr_t>(window));
    }

    // One object for each workbook, however often it is asked for, as Excel has: a client
    // tells workbooks apart by it.
    static IDispatch* workbookObject(int workbook) {
        // The first request makes an object with one reference, the map's, and adds one for the
        // caller. The caller's Release brings it back to one and never to zero, so the pointer in
        // the map stays valid. Workbook numbers aren't reused, so an entry can't come to mean
        // another workbook.
        static std::map<int, TestObject*> made;
        TestObject*& object = made[workbook];
        if (!object)
            object = new TestObject("Workbook", workbook); // the map's reference
        object->AddRef();
        return object;
    }

    // Must be a key of objectKinds, as its at() throws for any other text.
    std::string kind_;
    int workbook_;
    test_spreadsheet::CellPlace cell_;
    // Starts at one, for whoever made the object.
    ULONG references_ = 1;
};

// The factory is a static object, so its reference counts are constants and nothing ever deletes
// it.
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
        // The first call starts the spreadsheet with its first workbook. The result isn't needed:
        // if it doesn't start, the Application still works and reports no workbooks. "create
        // Application" is recorded before this, so the first one is missing from the spreadsheet's
        // events but is in `recorded`.
        test_spreadsheet::open();
        TestObject* application = new TestObject("Application");
        // QueryInterface adds the client's reference and Release drops the one from `new`. If the
        // interface is refused, that Release deletes the object.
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
    // The registry wants the size in bytes with the terminator: "Apartment" has 9 characters, so
    // 10 times 2 makes 20 bytes.
    const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    const bool written =
        ::RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         bytes) == ERROR_SUCCESS;
    ::RegCloseKey(opened);
    return written;
}

// The GUID in braces, as the registry writes it: 38 characters and a terminator, which fit the
// buffer.
std::wstring classText() {
    wchar_t text[64] = {};
    ::StringFromGUID2(kServerClass, text, 64);
    return text;
}

} // namespace

// A const at namespace scope would be private to this file; the extern declaration in the header
// is what lets the servers link to it.
const CLSID kServerClass = {
    0x5c1e3d7a, 0x8b2f, 0x4c61, {0x9e, 0x0d, 0x7a, 0x4b, 0x2c, 0x9f, 0x1e, 0x11}};

IClassFactory& testExcelFactory() {
    return factory;
}

// Links the ProgID to the class id and the class id to the server's file. It stops at the first
// write that fails and leaves the earlier ones in place. Only a DLL gets a ThreadingModel, since a
// program runs in a process of its own.
bool registerTestExcel(const wchar_t* serverKind, const std::wstring& path) {
    const std::wstring server = L"CLSID\\" + classText() + L"\\" + serverKind;
    const bool apartment = std::wstring(serverKind) == L"InprocServer32";
    return setText(L"Excel.Application\\CLSID", nullptr, classText()) &&
           setText(server, nullptr, path) &&
           (!apartment || setText(server, L"ThreadingModel", L"Apartment"));
}

// Results are ignored, so it may be called when nothing is registered.
void unregisterTestExcel() {
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + classText()).c_str());
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Excel.Application");
}

// Swaps under the lock, so a line recorded at the same time lands either in this text or in the
// next, and none is lost.
std::string takeRecordedCalls() {
    std::lock_guard<std::mutex> lock(logMutex);
    std::string taken;
    taken.swap(recorded);
    return taken;
}
