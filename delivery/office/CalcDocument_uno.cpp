/*
 * Goes from a document's model to its current controller, and from there to the spreadsheet view
 * or to the cell cursor in the view data.
 */
#include "delivery/office/CalcDocument_uno.h"

#include "delivery/OleError.h"
#include "delivery/office/OfficeString_uno.h"
#include "delivery/office/UnoError_uno.h"

#include <com/sun/star/frame/XController.hpp>

namespace kelvara {

using css::uno::Reference;

Reference<css::sheet::XSpreadsheetView> viewOf(const Reference<css::frame::XModel>& document) {
    Reference<css::frame::XController> controller = document->getCurrentController();
    if (!controller.is()) {
        throw EOleError(ResultCode::kException, "The spreadsheet document has no window");
    }
    // A controller that is no spreadsheet view raises a UNO exception here, not an EOleError, so
    // callers run viewOf inside unoCall.
    return Reference<css::sheet::XSpreadsheetView>(controller, css::uno::UNO_QUERY_THROW);
}

CellPosition cellCursorOf(const Reference<css::frame::XModel>& document) {
    const auto cursor = unoCall("reading \"ActiveCell\"", [&] {
        Reference<css::frame::XController> controller = document->getCurrentController();
        const rtl::OUString viewData =
            controller.is() ? controller->getViewData().get<rtl::OUString>() : rtl::OUString();
        // Without a controller the text is empty, which parses to nothing and ends in the
        // exception below.
        return cursorOfActiveSheet(fromOfficeString(viewData));
    });
    if (!cursor) {
        throw EOleError(ResultCode::kException, "Calc did not tell where its cell cursor is");
    }
    return *cursor;
}

} // namespace kelvara
