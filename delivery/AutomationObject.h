#pragma once

#include "delivery/OleError.h"

#include <memory>
#include <optional>
#include <string>

namespace kelvara {

class AutomationObject;
class ReadingDocument;
class SpreadsheetInput;
class SpreadsheetWindow;

// What a property is written with: a text and, where the text is a number, that number.
// A back end hands the application the number itself where there is one, so that the
// application never reads the text with its own locale's decimal mark ("1.235" is a
// thousand and more in a German Excel).
struct PropertyValue {
    std::string text;
    std::optional<double> number;
};

// An automation handle: empty, or one counted reference to an object of the
// spreadsheet application. Copies share the reference; the last one releases it.
class AutomationHandle {
public:
    AutomationHandle() = default;
    explicit AutomationHandle(std::shared_ptr<AutomationObject> object)
        : object_(std::move(object)) {}

    bool isEmpty() const { return !object_; }
    AutomationObject* object() const { return object_.get(); }

private:
    std::shared_ptr<AutomationObject> object_;
};

// One object of the spreadsheet application, addressed late-bound: every call names
// its member by text at the moment of the call. A back end resolves the name anew on
// every call and keeps nothing between calls. Failures throw EOleError.
class AutomationObject {
public:
    virtual ~AutomationObject() = default;

    // Reads property `member`; the result is a handle to the object it names.
    virtual AutomationHandle getProperty(const std::string& member) = 0;
    // Writes property `member`.
    virtual void putProperty(const std::string& member, const PropertyValue& value) = 0;
    // Reads property `member` whose value is a plain value: a number (true is -1, false 0,
    // as automation has them) or a text. Objects that have no such member keep this.
    virtual PropertyValue getValue(const std::string& member) {
        throw EOleError(ResultCode::kUnknownName,
                        "Unknown name: the object has no member \"" + member + "\"");
    }
    // Reads item `index` (counted from 1) of a collection object ("Workbooks", "Windows"):
    // its "Item" with that one argument. Objects that are no collection keep this.
    virtual AutomationHandle getItem(long index) {
        throw EOleError(ResultCode::kUnknownName, "Unknown name: the object has no member "
                                                  "\"Item\" (asked for item " +
                                                      std::to_string(index) + ")");
    }
    // Whether `other` is the same object of the application, by its identity (with COM:
    // the IUnknown pointers of the two compared), however often it was asked for. Never
    // calls the application.
    virtual bool isSameObject(const AutomationObject& other) const { return this == &other; }
    // For an application object whose application takes keys through its own toolkit:
    // that input. Null when keys go through the window system.
    virtual SpreadsheetInput* input() { return nullptr; }
    // For an application object whose application takes keys through the window system:
    // its main window. Null when keys go through the application's own input.
    virtual SpreadsheetWindow* window() { return nullptr; }
    // For an application object that can tell its documents apart: the document that the
    // reading on its way goes into. Null where every value goes to the active cell.
    virtual ReadingDocument* document() { return nullptr; }
    // For an application object: whether the application is known to have gone away
    // (closed, crashed). With `mayCall`, where that cannot be told without a call, one
    // cheap call may ask the application; otherwise no call is made. A busy application
    // has not gone.
    virtual bool applicationGone(bool mayCall) {
        (void)mayCall;
        return false;
    }
};

} // namespace kelvara
