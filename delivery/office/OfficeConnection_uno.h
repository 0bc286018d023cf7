#pragma once

#include "delivery/office/ChildProcess.h"

#include <com/sun/star/awt/XToolkitExperimental.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace kelvara {

namespace css = com::sun::star;

// How to start LibreOffice and where it listens.
struct OfficeOptions {
    std::string program = "soffice";
    std::string pipeName;
    std::vector<std::string> extraArguments; // for instance a private profile
};

// One UNO connection to a running LibreOffice, shared by every automation object that
// came from it. All calls that fail throw EOleError.
class OfficeConnection {
public:
    // The office on the named pipe (a pipe, never a TCP port, so that only this user can
    // reach it): over `office`, a connection made earlier, while that lasts, or over a new
    // one. One that shows a spreadsheet in front is used as it is, so that the operator's
    // document keeps the readings. Otherwise starts `soffice --calc` listening on the pipe
    // and connects; if an office already runs on the same profile, the new soffice hands
    // its request to it and ends, and that office opens the new spreadsheet. The started
    // process is added to `launched`.
    static std::shared_ptr<OfficeConnection>
    launch(const OfficeOptions& options, std::vector<ChildProcess>& launched,
           std::shared_ptr<OfficeConnection> office = nullptr);

    const css::uno::Reference<css::uno::XComponentContext>& context() const { return context_; }
    const css::uno::Reference<css::frame::XDesktop2>& desktop() const { return desktop_; }
    // The office's own toolkit, which takes key events for the office's windows.
    const css::uno::Reference<css::awt::XToolkitExperimental>& toolkit() const { return toolkit_; }

    // Whether the connection has ended: the office closed, crashed or broke off.
    bool lost() const { return lost_ && *lost_; }

    // Over a connected context; `lost` is set when its connection ends.
    explicit OfficeConnection(const css::uno::Reference<css::uno::XComponentContext>& context,
                              std::shared_ptr<std::atomic<bool>> lost = {});

private:
    css::uno::Reference<css::uno::XComponentContext> context_;
    css::uno::Reference<css::frame::XDesktop2> desktop_;
    css::uno::Reference<css::awt::XToolkitExperimental> toolkit_;
    std::shared_ptr<std::atomic<bool>> lost_;
};

// The spreadsheet document in front. Throws EOleError when the document in front is
// not a spreadsheet or there is none.
css::uno::Reference<css::frame::XModel> currentSpreadsheet(const OfficeConnection& office);

} // namespace kelvara
