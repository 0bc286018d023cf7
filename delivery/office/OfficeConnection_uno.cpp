#include "delivery/office/OfficeConnection_uno.h"

#include "delivery/OleError.h"
#include "delivery/office/OfficeString_uno.h"
#include "delivery/office/UnoError_uno.h"

#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XEventListener.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <rtl/bootstrap.hxx>

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <system_error>
#include <thread>

namespace kelvara {

namespace {

using Clock = std::chrono::steady_clock;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

constexpr auto kConnectTimeout = std::chrono::seconds(60);
// How long to wait for an office that took over the request of our soffice.
constexpr auto kHandOverTimeout = std::chrono::seconds(20);
constexpr auto kDocumentTimeout = std::chrono::seconds(20);
constexpr auto kRetryInterval = std::chrono::milliseconds(100);

// This process's own UNO environment. It must know the office's full set of types:
// without them the connection succeeds and the first call on it crashes.
Reference<css::uno::XComponentContext> localContext() {
    static const Reference<css::uno::XComponentContext> context = [] {
        rtl::Bootstrap::set("URE_BOOTSTRAP",
                            "vnd.sun.star.pathname:" KELVARA_OFFICE_PROGRAM_DIR "/fundamentalrc");
        // A write to an office that has just gone must fail, not end Kelvara.
        std::signal(SIGPIPE, SIG_IGN);
        return cppu::defaultBootstrap_InitialComponentContext();
    }();
    return context;
}

ChildProcess startOffice(const OfficeOptions& options) {
    std::vector<std::string> argv = {
        options.program, "--calc", "--accept=pipe,name=" + options.pipeName + ";urp;", "--nologo"};
    argv.insert(argv.end(), options.extraArguments.begin(), options.extraArguments.end());
    try {
        return ChildProcess(argv);
    } catch (const std::system_error& error) {
        throw EOleError(ResultCode::kServerExecFailure,
                        "LibreOffice is not installed: " + options.program +
                            " could not be started (" + error.code().message() + ", errno " +
                            std::to_string(error.code().value()) + ")");
    }
}

// Notes when the connection's bridge is disposed: the office has closed or broken off.
// Called on the bridge's own thread.
class BridgeWatch : public cppu::WeakImplHelper1<css::lang::XEventListener> {
public:
    explicit BridgeWatch(std::shared_ptr<std::atomic<bool>> lost) : lost_(std::move(lost)) {}
    void SAL_CALL disposing(const css::lang::EventObject&) override { *lost_ = true; }

private:
    std::shared_ptr<std::atomic<bool>> lost_;
};

// The office's context over a bridge of its own, whose end is watched; null while
// nothing listens on the pipe.
Reference<css::uno::XComponentContext> tryConnect(const std::string& pipeName,
                                                  const std::shared_ptr<std::atomic<bool>>& lost) {
    const Reference<css::uno::XComponentContext> local = localContext();
    Reference<css::connection::XConnection> connection;
    try {
        connection = css::connection::Connector::create(local)->connect(
            toOfficeString("pipe,name=" + pipeName));
    } catch (const css::connection::NoConnectException&) {
        return nullptr;
    }
    const Reference<css::bridge::XBridge> bridge =
        css::bridge::BridgeFactory::create(local)->createBridge("", "urp", connection, nullptr);
    Reference<css::lang::XComponent>(bridge, UNO_QUERY_THROW)
        ->addEventListener(new BridgeWatch(lost));
    return Reference<css::uno::XComponentContext>(
        bridge->getInstance("StarOffice.ComponentContext"), UNO_QUERY_THROW);
}

Reference<css::uno::XComponentContext> awaitOffice(const OfficeOptions& options,
                                                   ChildProcess& office,
                                                   const std::shared_ptr<std::atomic<bool>>& lost) {
    Clock::time_point deadline = Clock::now() + kConnectTimeout;
    bool handedOver = false;
    for (;;) {
        if (auto context = tryConnect(options.pipeName, lost); context.is()) {
            return context;
        }
        if (!handedOver) {
            if (const auto ending = office.ended()) {
                if (!office.endedCleanly()) {
                    throw EOleError(ResultCode::kServerExecFailure,
                                    "LibreOffice exited before Kelvara could connect to it (" +
                                        *ending + ")");
                }
                handedOver = true; // a running office took over our request
                deadline = std::min(deadline, Clock::now() + kHandOverTimeout);
            }
        }
        if (Clock::now() > deadline) {
            throw EOleError(ResultCode::kServerExecFailure,
                            "LibreOffice did not answer on its pipe \"" + options.pipeName +
                                "\" in time (com.sun.star.connection.NoConnectException)");
        }
        std::this_thread::sleep_for(kRetryInterval);
    }
}

// The new spreadsheet appears a little after the office answers; values can only go
// into it once it is there. An office that never shows one is no failure of the launch:
// the calls that need a spreadsheet report its absence.
void awaitSpreadsheet(const OfficeConnection& office) {
    const Clock::time_point deadline = Clock::now() + kDocumentTimeout;
    while (Clock::now() < deadline) {
        try {
            currentSpreadsheet(office);
            return;
        } catch (const EOleError& error) {
            if (error.resultCode() == ResultCode::kDisconnected) {
                throw;
            }
        }
        std::this_thread::sleep_for(kRetryInterval);
    }
}

// The desktop names a document that has just been closed as the one in front until the
// office has handled its closing; that document refuses every call as disposed, which
// says nothing of the office itself, still running.
bool stillOpen(const OfficeConnection& office, const Reference<css::frame::XModel>& document) {
    try {
        document->getCurrentController();
        return true;
    } catch (const css::lang::DisposedException&) {
        if (office.lost())
            throw;
        return false;
    }
}

// Whether the office shows a spreadsheet in front (the operator's, which takes the
// readings); nothing when the office has gone.
std::optional<bool> spreadsheetInFront(const OfficeConnection& office) {
    try {
        currentSpreadsheet(office);
        return true;
    } catch (const EOleError& error) {
        if (error.resultCode() == ResultCode::kDisconnected || office.lost())
            return std::nullopt;
        return false;
    }
}

// The office already on the pipe, launched before by this run or an earlier one; null
// when none answers there.
std::shared_ptr<OfficeConnection> officeOnThePipe(const std::string& pipeName) {
    auto lost = std::make_shared<std::atomic<bool>>(false);
    try {
        return unoCall("connecting", [&]() -> std::shared_ptr<OfficeConnection> {
            const auto context = tryConnect(pipeName, lost);
            return context.is() ? std::make_shared<OfficeConnection>(context, lost) : nullptr;
        });
    } catch (const EOleError&) {
        return nullptr; // launching says why, if the office cannot be reached then either
    }
}

} // namespace

OfficeConnection::OfficeConnection(const Reference<css::uno::XComponentContext>& context,
                                   std::shared_ptr<std::atomic<bool>> lost)
    : context_(context), desktop_(css::frame::Desktop::create(context)),
      toolkit_(css::awt::Toolkit::create(context), UNO_QUERY_THROW), lost_(std::move(lost)) {}

std::shared_ptr<OfficeConnection>
OfficeConnection::launch(const OfficeOptions& options, std::vector<ChildProcess>& launched,
                         std::shared_ptr<OfficeConnection> office) {
    // UNO gives each object of an office one identity in the whole process: a second
    // connection to an office that is connected already hands back the first one's
    // objects and then ends, unused, as if the office had gone. So a live connection is
    // kept; its office is the one on the pipe, which takes the new soffice's request.
    if (!office || office->lost())
        office = officeOnThePipe(options.pipeName);
    // A spreadsheet in front is the operator's and keeps the readings: a new soffice --calc
    // would open a new document in front of it, which would take them instead.
    if (office) {
        const std::optional<bool> inFront = spreadsheetInFront(*office);
        if (inFront.value_or(false))
            return office;
        if (!inFront)
            office = nullptr;
    }
    launched.push_back(startOffice(options));
    if (!office || office->lost()) {
        auto lost = std::make_shared<std::atomic<bool>>(false);
        office = unoCall("connecting", [&] {
            return std::make_shared<OfficeConnection>(awaitOffice(options, launched.back(), lost),
                                                      lost);
        });
    }
    awaitSpreadsheet(*office);
    return office;
}

Reference<css::frame::XModel> currentSpreadsheet(const OfficeConnection& office) {
    return unoCall("looking for the document in front", [&] {
        const Reference<css::lang::XComponent> component = office.desktop()->getCurrentComponent();
        const Reference<css::frame::XModel> document(component, css::uno::UNO_QUERY);
        if (!Reference<css::sheet::XSpreadsheetDocument>(component, css::uno::UNO_QUERY).is() ||
            !stillOpen(office, document)) {
            // A moment after a document closes, under a dialog of the office's own (its
            // recovery after a crash) or with the Start Center in front: a reading waits.
            throw EOleError(ResultCode::kNoSpreadsheetInFront,
                            "No spreadsheet document is open in LibreOffice");
        }
        return document;
    });
}

} // namespace kelvara
