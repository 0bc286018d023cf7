#pragma once

// Owning wrappers for the COM resources of a late-bound call: every BSTR is freed,
// every VARIANT cleared and every IDispatch released, on every way out.

#include <oaidl.h>
#include <oleauto.h>
#include <string>
#include <windows.h>

namespace kelvara {

// A BSTR made from an 8-bit text with the system ANSI code page.
class BString {
public:
    explicit BString(const std::string& text) {
        const int length = ::MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(),
                                                 static_cast<int>(text.size()), nullptr, 0);
        value_ = ::SysAllocStringLen(nullptr, static_cast<UINT>(length));
        if (length > 0)
            ::MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(),
                                  static_cast<int>(text.size()), value_, length);
    }
    ~BString() { ::SysFreeString(value_); }
    BString(const BString&) = delete;
    BString& operator=(const BString&) = delete;

    BSTR get() const { return value_; }
    // Hands the string over to a VARIANT that will free it.
    BSTR release() {
        BSTR value = value_;
        value_ = nullptr;
        return value;
    }

private:
    BSTR value_ = nullptr;
};

class VariantValue {
public:
    VariantValue() { ::VariantInit(&value_); }
    ~VariantValue() { ::VariantClear(&value_); }
    VariantValue(const VariantValue&) = delete;
    VariantValue& operator=(const VariantValue&) = delete;

    VARIANT* get() { return &value_; }
    const VARIANT& operator*() const { return value_; }

private:
    VARIANT value_;
};

// The strings that an exception record may carry.
class ExceptionRecord {
public:
    ExceptionRecord() : info_() {}
    ~ExceptionRecord() {
        ::SysFreeString(info_.bstrSource);
        ::SysFreeString(info_.bstrDescription);
        ::SysFreeString(info_.bstrHelpFile);
    }
    ExceptionRecord(const ExceptionRecord&) = delete;
    ExceptionRecord& operator=(const ExceptionRecord&) = delete;

    EXCEPINFO* get() { return &info_; }

private:
    EXCEPINFO info_;
};

// One counted IDispatch reference.
class DispatchRef {
public:
    // Takes over a reference that the caller already holds.
    explicit DispatchRef(IDispatch* dispatch) : dispatch_(dispatch) {}
    ~DispatchRef() {
        if (dispatch_)
            dispatch_->Release();
    }
    DispatchRef(const DispatchRef&) = delete;
    DispatchRef& operator=(const DispatchRef&) = delete;

    IDispatch* get() const { return dispatch_; }

private:
    IDispatch* dispatch_;
};

} // namespace kelvara
