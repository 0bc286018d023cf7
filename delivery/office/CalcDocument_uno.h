#pragma once

#include "delivery/office/CalcViewData.h"

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>

namespace kelvara {

namespace css = com::sun::star;

// The view of a spreadsheet document's window. Throws EOleError when it has none.
css::uno::Reference<css::sheet::XSpreadsheetView>
viewOf(const css::uno::Reference<css::frame::XModel>& document);

// The cell under the cell cursor of the document's active sheet: where typing goes, also
// while a range is selected. Throws EOleError.
CellPosition cellCursorOf(const css::uno::Reference<css::frame::XModel>& document);

} // namespace kelvara
