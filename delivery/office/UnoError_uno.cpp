/*
 * Turns the exception being handled into an EOleError by rethrowing it and sorting it by type. An
 * ended connection gets its own result code and a message for the operator, with the UNO details
 * going to the log; other UNO exceptions carry those details in the message.
 */
#include "delivery/office/UnoError_uno.h"

#include "common/Diagnostics.h"
#include "delivery/OleError.h"
#include "delivery/office/OfficeString_uno.h"

#include <com/sun/star/lang/DisposedException.hpp>
#include <cppuhelper/exc_hlp.hxx>
#include <rtl/ustring.hxx>

namespace kelvara {

namespace css = com::sun::star;

namespace {

// Needs an exception in flight: the name is that of the type actually thrown, even where `error`
// is caught as the base Exception.
std::string describe(const css::uno::Exception& error) {
    const std::string name = fromOfficeString(cppu::getCaughtException().getValueTypeName());
    const std::string message = fromOfficeString(error.Message);
    return message.empty() ? name : name + ": " + message;
}

} // namespace

void rethrowAsOleError(const std::string& doing) {
    try {
        // DisposedException derives from css::uno::Exception, so its handler must come first;
        // exceptions of unrelated types leave unchanged.
        throw;
    } catch (const EOleError&) {
        throw;
    } catch (const css::lang::DisposedException& error) {
        // The office's own text helps no operator: it goes to the diagnostic log.
        Diagnostics::note(DiagnosticChannel::delivery, [&] {
            return "the connection to the office ended while " + doing + ": " + describe(error);
        });
        throw EOleError(ResultCode::kDisconnected,
                        "The connection to LibreOffice was lost while " + doing +
                            ": the office was closed. Press Excel to launch it again");
    } catch (const css::uno::Exception& error) {
        throw EOleError(ResultCode::kException,
                        "LibreOffice failed while " + doing + " (" + describe(error) + ")");
    }
}

} // namespace kelvara
