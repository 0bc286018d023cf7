#pragma once

#include "delivery/AutomationServer.h"
#include "delivery/office/ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

namespace kelvara {

class OfficeConnection;

// How the Calc back end starts LibreOffice.
struct CalcLaunchOptions {
    std::string program = "soffice";
    // The private pipe that the office listens on and Kelvara connects to (officePipeName
    // gives the one of the desktop session).
    std::string pipeName;
    // A profile folder of its own instead of the user's; empty for the user's profile,
    // where an office that the user has open is reused.
    std::string profileDir;
};

// The launch options from the environment: the pipe of this desktop session (see
// officePipeName); KELVARA_SOFFICE names the program and KELVARA_OFFICE_PROFILE a profile
// folder of its own; otherwise the defaults.
CalcLaunchOptions calcLaunchOptionsFromEnvironment();

// "Excel.Application" is LibreOffice Calc: each creation starts `soffice --calc` on a
// private pipe and connects to it through UNO, once for each office. Offices are never
// asked to quit: they outlive Kelvara.
class CalcAutomationServer : public AutomationServer {
public:
    explicit CalcAutomationServer(CalcLaunchOptions options);

    AutomationHandle createObject(const std::string& progId) override;
    void reapEnded() override { runningProcessIds(); }

    // The processes started by createObject that are still running.
    std::vector<int> runningProcessIds();

private:
    CalcLaunchOptions options_;
    std::vector<ChildProcess> launched_;
    // The connection of the last creation while anything still uses it.
    std::weak_ptr<OfficeConnection> connection_;
};

} // namespace kelvara
