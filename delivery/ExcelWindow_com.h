#pragma once

#include "delivery/AutomationObject.h"
#include "delivery/ExcelReadingWorkbook.h"
#include "delivery/SpreadsheetWindow.h"

namespace kelvara {

// The window of the reading's workbook (see ExcelReadingWorkbook::targetWindow), found anew
// at every call. Keys go to its grid (window class EXCEL7): inside the window that the
// workbook window's "Hwnd" names where Excel shows each workbook in a main window of its
// own (2013 and later), else the grid child of Excel's main window captioned as the
// workbook's window. Its cursor is that window's "ActiveCell". Excel is ready while its
// "Ready" is True and no modal dialog disables its main window (the application's "Hwnd").
class ExcelWindow : public SpreadsheetWindow {
public:
    ExcelWindow(AutomationObject& application, ExcelReadingWorkbook& workbook)
        : application_(application), workbook_(workbook) {}

    State state() override;
    CellPosition cursor() override;
    Posted postKey(NavigationKey key) override;

private:
    AutomationObject& application_;
    ExcelReadingWorkbook& workbook_;
};

} // namespace kelvara
