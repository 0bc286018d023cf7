// Automation on Windows: objects created by ProgID through COM and addressed through
// IDispatch, each member looked up by name at every call.
#include "delivery/AutomationServer.h"

#include "delivery/ComHandles_com.h"
#include "delivery/OleError.h"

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

void check(HRESULT result) {
    if (FAILED(result))
        throw EOleError(static_cast<std::uint32_t>(result), systemText(result));
}

class ComObject : public AutomationObject {
public:
    explicit ComObject(IDispatch* dispatch) : dispatch_(dispatch) {}

    AutomationHandle getProperty(const std::string& member) override {
        const DISPID id = lookUp(member);
        DISPPARAMS noArguments = {nullptr, nullptr, 0, 0};
        VariantValue result;
        ExceptionRecord exception;
        UINT argumentError = 0;
        check(dispatch_.get()->Invoke(id, IID_NULL, kLocale, DISPATCH_PROPERTYGET, &noArguments,
                                      result.get(), exception.get(), &argumentError));
        return objectIn(*result);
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

class ComAutomationServer : public AutomationServer {
public:
    AutomationHandle createObject(const std::string& progId) override {
        BString name(progId);
        CLSID classId{};
        check(::CLSIDFromProgID(name.get(), &classId));
        IDispatch* dispatch = nullptr;
        check(::CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                 IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
        return AutomationHandle(std::make_shared<ComObject>(dispatch));
    }
};

} // namespace

std::unique_ptr<AutomationServer> makeAutomationServer() {
    return std::make_unique<ComAutomationServer>();
}

} // namespace kelvara
