#pragma once

#include "delivery/AutomationObject.h"
#include "delivery/AutomationServer.h"

#include <string>

namespace kelvara {

// The three kinds of late-bound call. Each throws EOleError on failure; a call that
// fails stores nothing, so `result` keeps its previous content. A call on an empty
// handle fails with ResultCode::kNoObject without reaching the application.

// Creates the object registered under `progId` and stores it into `result`.
void CreateObject(AutomationServer& server, const std::string& progId, AutomationHandle& result);
// Reads property `member` of `target` and stores the answer into `result`.
void GetProperty(const AutomationHandle& target, const std::string& member,
                 AutomationHandle& result);
// Writes property `member` of `target` with `text`, or with `value` and its number.
void PutProperty(const AutomationHandle& target, const std::string& member,
                 const std::string& text);
void PutProperty(const AutomationHandle& target, const std::string& member,
                 const PropertyValue& value);

} // namespace kelvara
