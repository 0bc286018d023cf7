#pragma once

#include "delivery/AutomationObject.h"
#include "delivery/SpreadsheetWindow.h"

namespace kelvara {

// Excel's main window, found anew at every call through the application's "Hwnd". Keys
// go to the workbook grid inside it (window classes XLDESK, then EXCEL7), or to the main
// window itself while no workbook is open. Excel is ready while its "Ready" is True and no
// modal dialog disables its main window.
class ExcelWindow : public SpreadsheetWindow {
public:
    explicit ExcelWindow(AutomationObject& application) : application_(application) {}

    State state() override;
    void postKey(NavigationKey key) override;

private:
    AutomationObject& application_;
};

} // namespace kelvara
