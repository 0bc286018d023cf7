#pragma once

#include "delivery/AutomationObject.h"
#include "delivery/office/OfficeConnection_uno.h"

#include <memory>

namespace kelvara {

// Calc's answer to Excel's Application object, with the members Kelvara uses:
// "Visible" (write: shows the window in front), "ActiveWorkbook" (read: the spreadsheet
// document in front, whose "ActiveSheet" is the sheet shown) and "ActiveCell" (read:
// the cell under the cell cursor of the reading's document, see CalcReadingDocument, whose
// "Value" takes a text as Excel's does).
AutomationHandle makeCalcApplication(std::shared_ptr<OfficeConnection> office);

} // namespace kelvara
