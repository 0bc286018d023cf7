/*
 * Makes late-bound calls on a spreadsheet application, logging a line before each call and another
 * if it throws. The target handle is checked inside that logging wrapper, so a call on an empty
 * handle is logged as failed too. Answers wait in a local handle until the call has succeeded.
 */
#include "delivery/AutomationCalls.h"

#include "common/Diagnostics.h"
#include "delivery/OleError.h"

namespace kelvara {

namespace {

// Runs one call to the spreadsheet and writes it to the diagnostic log with its answer.
template <class Call> auto logged(const std::string& what, Call&& call) {
    Diagnostics::note(DiagnosticChannel::delivery, [&] { return what; });
    try {
        return call();
    } catch (const std::exception& failure) {
        Diagnostics::note(DiagnosticChannel::delivery,
                          [&] { return what + " failed: " + failure.what(); });
        // Rethrows the original exception, so an EOleError reaches the caller with its type
        // intact.
        throw;
    }
}

// The reference is borrowed: it is valid only while a handle keeps the object alive.
AutomationObject& objectOf(const AutomationHandle& target, const std::string& member) {
    if (target.isEmpty()) {
        throw EOleError(ResultCode::kNoObject, "There is no spreadsheet object to ask for \"" +
                                                   member + "\": launch Excel first");
    }
    return *target.object();
}

} // namespace

void CreateObject(AutomationServer& server, const std::string& progId, AutomationHandle& result) {
    AutomationHandle created =
        logged("create " + progId, [&] { return server.createObject(progId); });
    result = created;
}

void GetProperty(const AutomationHandle& target, const std::string& member,
                 AutomationHandle& result) {
    AutomationHandle answer =
        logged("get " + member, [&] { return objectOf(target, member).getProperty(member); });
    // Assigning only now lets `result` be the same handle as `target`, whose object stays
    // referenced during the call.
    result = answer;
}

void PutProperty(const AutomationHandle& target, const std::string& member,
                 const std::string& text) {
    PutProperty(target, member, PropertyValue{text, std::nullopt});
}

void PutProperty(const AutomationHandle& target, const std::string& member,
                 const PropertyValue& value) {
    // Member Value with text 1.5 and a number set logs: put Value = "1.5" (a number).
    logged("put " + member + " = \"" + value.text + "\"" + (value.number ? " (a number)" : ""),
           [&] { objectOf(target, member).putProperty(member, value); });
}

} // namespace kelvara
