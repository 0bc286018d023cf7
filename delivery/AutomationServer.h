#pragma once

#include "delivery/AutomationObject.h"

#include <memory>
#include <string>

namespace kelvara {

// The platform's way of creating automation objects by ProgID. Failures throw EOleError.
class AutomationServer {
public:
    virtual ~AutomationServer() = default;

    // Starts or reaches the application registered under `progId` and returns its
    // application object.
    virtual AutomationHandle createObject(const std::string& progId) = 0;
    // Collects the processes that createObject started and that have ended since, so
    // that none lingers as a zombie. Called now and then; never waits.
    virtual void reapEnded() {}
};

// The platform's automation server: on Linux "Excel.Application" is LibreOffice Calc.
std::unique_ptr<AutomationServer> makeAutomationServer();

} // namespace kelvara
