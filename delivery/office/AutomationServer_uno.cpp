/*
 * Hands out LibreOffice Calc under the name "Excel.Application" and keeps track of the office
 * processes started on the way. The environment is read when makeAutomationServer builds the
 * server; createObject then turns those options into the office's own, launches or connects, and
 * wraps the connection in an application object. The server holds that connection only weakly, so
 * the objects it hands out are what keep it alive.
 */
#include "delivery/office/AutomationServer_uno.h"

#include "delivery/OleError.h"
#include "delivery/office/CalcObjects_uno.h"
#include "delivery/office/OfficeConnection_uno.h"
#include "delivery/office/OfficePipe.h"
#include "delivery/office/OfficeString_uno.h"
#include "delivery/office/UnoError_uno.h"

#include <osl/file.hxx>

#include <algorithm>
#include <cstdlib>

namespace kelvara {

namespace {

std::string profileUrl(const std::string& folder) {
    rtl::OUString url;
    osl::FileBase::getFileURLFromSystemPath(toOfficeString(folder), url);
    return fromOfficeString(url);
}

OfficeOptions officeOptions(const CalcLaunchOptions& options) {
    OfficeOptions office;
    office.program = options.program;
    office.pipeName = options.pipeName;
    if (!options.profileDir.empty()) {
        // A profile of Kelvara's own has no documents of the user's to recover.
        office.extraArguments = {"-env:UserInstallation=" + profileUrl(options.profileDir),
                                 "--norestore"};
    }
    return office;
}

} // namespace

CalcLaunchOptions calcLaunchOptionsFromEnvironment() {
    CalcLaunchOptions options;
    options.pipeName = officePipeName(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    // A variable that is set but empty counts as unset, so the default program stays.
    if (const char* program = std::getenv("KELVARA_SOFFICE"); program && *program) {
        options.program = program;
    }
    if (const char* profile = std::getenv("KELVARA_OFFICE_PROFILE"); profile && *profile) {
        options.profileDir = profile;
    }
    return options;
}

CalcAutomationServer::CalcAutomationServer(CalcLaunchOptions options)
    : options_(std::move(options)) {}

AutomationHandle CalcAutomationServer::createObject(const std::string& progId) {
    if (progId != "Excel.Application") {
        throw EOleError(ResultCode::kClassNotRegistered,
                        "No application is registered under \"" + progId + "\"");
    }
    // lock() gives null once nothing uses the last connection, so launch receives either a live
    // connection or none.
    auto office = OfficeConnection::launch(officeOptions(options_), launched_, connection_.lock());
    // Has to come before the move below, which leaves office empty.
    connection_ = office;
    return makeCalcApplication(std::move(office));
}

std::vector<int> CalcAutomationServer::runningProcessIds() {
    // Asking ended() is also what reaps a finished child; reapEnded() calls this method for that
    // effect and drops the ids.
    launched_.erase(std::remove_if(launched_.begin(), launched_.end(),
                                   [](ChildProcess& child) { return child.ended().has_value(); }),
                    launched_.end());
    std::vector<int> ids;
    for (const ChildProcess& child : launched_) {
        ids.push_back(child.pid());
    }
    return ids;
}

std::unique_ptr<AutomationServer> makeAutomationServer() {
    return std::make_unique<CalcAutomationServer>(calcLaunchOptionsFromEnvironment());
}

} // namespace kelvara
