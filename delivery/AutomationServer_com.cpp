// Automation on Windows: objects created by ProgID through COM and addressed through
// IDispatch, each member looked up by name at every call.
#include "delivery/AutomationServer.h"

#include "delivery/ComHandles_com.h"
#include "delivery/ExcelWindow_com.h"
#include "delivery/OleError.h"

#include <memory>

namespace kelvara {

namespace {

const LCID kLocale = LOCALE_SYSTEM_DEFAULT; // 0x0800

// The system's text for a result code, or the code in eight hexadecimal digits when
// the system has none.
std::string systemText(HRESULT result) {
    char* text = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(result), 0x400, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string message = length > 0 && text ? std::string(text, length) : std::string();
    if (text)
        ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message.empty() ? resultCodeText(static_cast<std::uint32_t>(result)) : message;
}

// Every code that means Excel has gone gives the same message, so that the operator hears
// of it once, whichever call met it first.
void check(HRESULT result) {
    if (!FAILED(result))
        return;
    const auto code = static_cast<std::uint32_t>(result);
    if (isApplicationGone(code))
        throw EOleError(code, "Excel has closed or stopped answering. Press Excel to launch it "
                              "again: the reading waits for it");
    throw EOleError(code, systemText(result));
}

// The text of a plain value that is not a number.
std::string textOf(VARIANT& value) {
    VariantValue text;
    if (FAILED(::VariantChangeType(text.get(), &value, 0, VT_BSTR)))
        return std::string();
    const BSTR wide = (*text).bstrVal;
    const int length = static_cast<int>(::SysStringLen(wide));
    const int size = ::WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide, length, &result[0], size, nullptr, nullptr);
    return result;
}

class ComObject : public AutomationObject {
public:
    explicit ComObject(IDispatch* dispatch) : dispatch_(dispatch) {}

    AutomationHandle getProperty(const std::string& member) override {
        VariantValue result;
        read(member, result);
        return objectIn(*result);
    }

    PropertyValue getValue(const std::string& member) override {
        VariantValue result;
        read(member, result);
        VARIANT& value = *result.get();
        if (value.vt == VT_BOOL)
            return {value.boolVal ? "True" : "False", value.boolVal ? -1.0 : 0.0};
        VariantValue number;
        if (SUCCEEDED(::VariantChangeType(number.get(), &value, 0, VT_R8)))
            return {textOf(value), (*number).dblVal};
        return {textOf(value), std::nullopt};
    }

    void putProperty(const std::string& member, const PropertyValue& value) override {
        const DISPID id = lookUp(member);
        VariantValue argument;
        if (value.number) {
            argument.get()->vt = VT_R8;
            argument.get()->dblVal = *value.number;
        } else {
            argument.get()->vt = VT_BSTR;
            argument.get()->bstrVal = BString(value.text).release();
        }
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS arguments = {argument.get(), &named, 1, 1};
        ExceptionRecord exception;
        UINT argumentError = 0;
        // Excel's description in the exception record is not shown: the message is
        // the system's text for the result code.
        check(dispatch_.get()->Invoke(id, IID_NULL, kLocale, DISPATCH_PROPERTYPUT, &arguments,
                                      nullptr, exception.get(), &argumentError));
    }

private:
    void read(const std::string& member, VariantValue& result) {
        const DISPID id = lookUp(member);
        DISPPARAMS noArguments = {nullptr, nullptr, 0, 0};
        ExceptionRecord exception;
        UINT argumentError = 0;
        check(dispatch_.get()->Invoke(id, IID_NULL, kLocale, DISPATCH_PROPERTYGET, &noArguments,
                                      result.get(), exception.get(), &argumentError));
    }

    DISPID lookUp(const std::string& member) {
        BString name(member);
        LPOLESTR names[] = {name.get()};
        DISPID id = DISPID_UNKNOWN;
        check(dispatch_.get()->GetIDsOfNames(IID_NULL, names, 1, kLocale, &id));
        return id;
    }

    // The object a property answered with; an empty handle for no object.
    static AutomationHandle objectIn(const VARIANT& value) {
        if (value.vt != VT_DISPATCH || !value.pdispVal)
            return AutomationHandle();
        value.pdispVal->AddRef();
        return AutomationHandle(std::make_shared<ComObject>(value.pdispVal));
    }

    DispatchRef dispatch_;
};

// The application object: keys go to its main window.
class ComApplication : public ComObject {
public:
    explicit ComApplication(IDispatch* dispatch) : ComObject(dispatch), window_(*this) {}
    SpreadsheetWindow* window() override { return &window_; }

private:
    ExcelWindow window_;
};

class ComAutomationServer : public AutomationServer {
public:
    AutomationHandle createObject(const std::string& progId) override {
        BString name(progId);
        CLSID classId{};
        check(::CLSIDFromProgID(name.get(), &classId));
        IDispatch* dispatch = nullptr;
        check(::CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                 IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
        return AutomationHandle(std::make_shared<ComApplication>(dispatch));
    }
};

} // namespace

std::unique_ptr<AutomationServer> makeAutomationServer() {
    return std::make_unique<ComAutomationServer>();
}

} // namespace kelvara
