#include "delivery/AutomationCalls.h"

#include "delivery/OleError.h"

namespace kelvara {

namespace {

AutomationObject& objectOf(const AutomationHandle& target, const std::string& member) {
    if (target.isEmpty()) {
        throw EOleError(ResultCode::kNoObject, "There is no spreadsheet object to ask for \"" +
                                                   member + "\": launch Excel first");
    }
    return *target.object();
}

} // namespace

void CreateObject(AutomationServer& server, const std::string& progId, AutomationHandle& result) {
    AutomationHandle created = server.createObject(progId);
    result = created;
}

void GetProperty(const AutomationHandle& target, const std::string& member,
                 AutomationHandle& result) {
    AutomationHandle answer = objectOf(target, member).getProperty(member);
    result = answer;
}

void PutProperty(const AutomationHandle& target, const std::string& member,
                 const std::string& text) {
    PutProperty(target, member, PropertyValue{text, std::nullopt});
}

void PutProperty(const AutomationHandle& target, const std::string& member,
                 const PropertyValue& value) {
    objectOf(target, member).putProperty(member, value);
}

} // namespace kelvara
