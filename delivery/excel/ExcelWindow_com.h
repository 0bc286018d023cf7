#pragma once

#include "delivery/AutomationObject.h"
#include "delivery/SpreadsheetWindow.h"
#include "delivery/excel/ExcelReadingWorkbook.h"

#include <windows.h>

namespace kelvara {

// The window of the reading's workbook (see ExcelReadingWorkbook::targetWindow). Keys go to
// its grid (window class EXCEL7): inside the window that the workbook window's "Hwnd" names
// where Excel shows each workbook in a main window of its own (2013 and later), else the
// grid child of Excel's main window captioned as the workbook's window. Its cursor is that
// window's "ActiveCell". Excel is ready while its "Ready" is True and no modal dialog
// disables its main window (the application's "Hwnd"). The main window and the grid are
// looked up once and kept while they exist: each lookup is calls into Excel's process,
// and every key is confirmed by more of them.
class ExcelWindow : public SpreadsheetWindow {
public:
    ExcelWindow(AutomationObject& application, ExcelReadingWorkbook& workbook)
        : application_(application), workbook_(workbook) {}

    State state() override;
    CellPosition cursor() override;
    Posted postKey(NavigationKey key) override;

private:
    HWND mainWindow();
    HWND grid();

    AutomationObject& application_;
    ExcelReadingWorkbook& workbook_;
    HWND main_ = nullptr;
    HWND grid_ = nullptr;
    AutomationHandle gridOf_; // the workbook window whose grid grid_ is
};

} // namespace kelvara
