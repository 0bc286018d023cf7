// Automation on Windows: objects created by ProgID through COM and addressed through
// IDispatch, each member looked up by name at every call.
#include "delivery/AutomationServer.h"

#include "delivery/OleError.h"
#include "delivery/excel/ComHandles_com.h"
#include "delivery/excel/ExcelReadingWorkbook.h"
#include "delivery/excel/ExcelWindow_com.h"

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

// Whether the application still answers: one call that its object model does no work for.
bool answers(IDispatch* application) {
    UINT count = 0;
    return SUCCEEDED(application->GetTypeInfoCount(&count));
}

// One object of the application. Every object but the application itself knows the
// application's object: COM disconnects a workbook that Excel has closed, and its calls then
// fail as they would with Excel gone; the application tells the two apart.
class ComObject : public AutomationObject {
public:
    // Takes over the reference to `dispatch`; `application` is shared with the other
    // objects of the same application (null for the application object itself).
    ComObject(IDispatch* dispatch, std::shared_ptr<DispatchRef> application)
        : dispatch_(dispatch), application_(std::move(application)) {}

    AutomationHandle getProperty(const std::string& member) override {
        VariantValue result;
        read(member, result);
        return objectIn(*result);
    }

    AutomationHandle getItem(long index) override {
        const DISPID id = lookUp("Item");
        VariantValue argument;
        argument.get()->vt = VT_I4;
        argument.get()->lVal = index;
        DISPPARAMS arguments = {argument.get(), nullptr, 1, 0};
        VariantValue result;
        ExceptionRecord exception;
        UINT argumentError = 0;
        checkCall(dispatch_.get()->Invoke(id, IID_NULL, kLocale,
                                          DISPATCH_PROPERTYGET | DISPATCH_METHOD, &arguments,
                                          result.get(), exception.get(), &argumentError));
        return objectIn(*result);
    }

    // COM's rule of identity: every interface of one object answers QueryInterface for
    // IUnknown with the same pointer, in this apartment, also through proxies.
    bool isSameObject(const AutomationObject& other) const override {
        const auto* com = dynamic_cast<const ComObject*>(&other);
        if (!com) {
            return false;
        }
        const IUnknown* mine = identity();
        return mine && mine == com->identity();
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
        checkCall(dispatch_.get()->Invoke(id, IID_NULL, kLocale, DISPATCH_PROPERTYPUT, &arguments,
                                          nullptr, exception.get(), &argumentError));
    }

protected:
    IDispatch* dispatch() const { return dispatch_.get(); }

private:
    void read(const std::string& member, VariantValue& result) {
        const DISPID id = lookUp(member);
        DISPPARAMS noArguments = {nullptr, nullptr, 0, 0};
        ExceptionRecord exception;
        UINT argumentError = 0;
        checkCall(dispatch_.get()->Invoke(id, IID_NULL, kLocale, DISPATCH_PROPERTYGET, &noArguments,
                                          result.get(), exception.get(), &argumentError));
    }

    DISPID lookUp(const std::string& member) {
        BString name(member);
        LPOLESTR names[] = {name.get()};
        DISPID id = DISPID_UNKNOWN;
        checkCall(dispatch_.get()->GetIDsOfNames(IID_NULL, names, 1, kLocale, &id));
        return id;
    }

    // A call to an object of an application that still answers, disconnected: the object
    // was closed (a workbook, its window).
    void checkCall(HRESULT result) const {
        if (FAILED(result) && application_ &&
            isApplicationGone(static_cast<std::uint32_t>(result)) && answers(application_->get())) {
            throw EOleError(ResultCode::kObjectClosed,
                            "The workbook or window that Kelvara was writing to has been closed "
                            "in Excel");
        }
        check(result);
    }

    // The object's identity, held only as long as the object: not counted.
    const IUnknown* identity() const {
        IUnknown* unknown = nullptr;
        if (FAILED(
                dispatch_.get()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown))))
            return nullptr;
        unknown->Release();
        return unknown;
    }

    // The object a property answered with; an empty handle for no object.
    AutomationHandle objectIn(const VARIANT& value) const {
        if (value.vt != VT_DISPATCH || !value.pdispVal)
            return AutomationHandle();
        value.pdispVal->AddRef();
        return AutomationHandle(std::make_shared<ComObject>(value.pdispVal, applicationRef()));
    }

    // The application's object, for the objects made from this one.
    virtual std::shared_ptr<DispatchRef> applicationRef() const { return application_; }

    DispatchRef dispatch_;
    std::shared_ptr<DispatchRef> application_;
};

// The application object. The reading's workbook is pinned here (ExcelReadingWorkbook):
// "ActiveCell" is then that workbook's active cell, through its window, wherever Excel's
// focus is; keys go to that workbook's grid window.
class ComApplication : public ComObject {
public:
    explicit ComApplication(IDispatch* dispatch)
        : ComObject(dispatch, nullptr), self_(std::make_shared<DispatchRef>(addRef(dispatch))),
          workbook_(*this), window_(*this, workbook_) {}

    AutomationHandle getProperty(const std::string& member) override {
        if (member == "ActiveCell" && workbook_.isPinned()) {
            return workbook_.throughWindow(
                [](AutomationObject& window) { return window.getProperty("ActiveCell"); });
        }
        return ComObject::getProperty(member);
    }

    SpreadsheetWindow* window() override { return &window_; }
    ReadingDocument* document() override { return &workbook_; }

    // Excel gives no sign of its end to a client that does not call it: while the delivery
    // is idle, one call that its object model does no work for asks it. Only the codes of
    // a server that has gone count; a busy Excel has not gone.
    bool applicationGone(bool mayCall) override {
        if (!gone_ && mayCall) {
            UINT count = 0;
            const HRESULT result = dispatch()->GetTypeInfoCount(&count);
            gone_ = FAILED(result) && isApplicationGone(static_cast<std::uint32_t>(result));
        }
        return gone_;
    }

private:
    static IDispatch* addRef(IDispatch* dispatch) {
        dispatch->AddRef();
        return dispatch;
    }
    std::shared_ptr<DispatchRef> applicationRef() const override { return self_; }

    std::shared_ptr<DispatchRef> self_;
    ExcelReadingWorkbook workbook_;
    ExcelWindow window_;
    bool gone_ = false;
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
