#pragma once

#include "delivery/AutomationObject.h"
#include "delivery/AutomationServer.h"

#include <functional>
#include <string>

namespace kelvara {

// What the automation shows in the window: the status bar's text and whether the
// Excel button can be pressed. Both are required.
struct ExcelCommandView {
    std::function<void(const std::string&)> setStatusText;
    std::function<void(bool)> setExcelEnabled;
};

// The window's four automation handles and the operations that use them. All four
// start empty. Every call names its member anew and writes into whatever cell is
// active in the spreadsheet at that moment. Failures throw EOleError and leave the
// handles as the last successful call left them. The spreadsheet is never asked to quit.
//
// When a call finds that the spreadsheet application has gone away
// (isApplicationGone), the Excel button is enabled again so that the operator
// can launch a new one.
class SpreadsheetAutomation {
public:
    SpreadsheetAutomation(AutomationServer& server, ExcelCommandView view);
    ~SpreadsheetAutomation();
    SpreadsheetAutomation(const SpreadsheetAutomation&) = delete;
    SpreadsheetAutomation& operator=(const SpreadsheetAutomation&) = delete;

    // The Excel button: shows "Launching Excel...", creates "Excel.Application" into
    // ExcelApp, makes it visible, shows "Launched Excel." and disables the button. A
    // failure leaves the status at "Launching Excel..." and the button enabled.
    void StartExcel();
    // The last step of Start: reads the active workbook into Workbook and its active
    // sheet into Sheet. Neither pins where values go.
    void Start();
    // Makes the spreadsheet visible, reads the active cell into Cell and writes `text`
    // as its value (an empty text as an empty string).
    void PutCellValue(const std::string& text);

    // Takes note of a failure met on the way to the spreadsheet outside these
    // operations (its keys, its state): a lost spreadsheet enables the Excel button.
    void NoteFailure(const std::exception& failure);
    // Looks whether the spreadsheet has gone away since it was launched: then the status
    // says so and the Excel button is enabled, once. Without a call, unless `mayCall`
    // lets one cheap call ask a spreadsheet that cannot be watched otherwise (Excel).
    void CheckApplication(bool mayCall);

    const AutomationHandle& ExcelApp() const { return ExcelApp_; }
    const AutomationHandle& Workbook() const { return Workbook_; }
    const AutomationHandle& Sheet() const { return Sheet_; }
    const AutomationHandle& Cell() const { return Cell_; }

private:
    template <class Call> void call(Call&& body);

    AutomationServer& server_;
    ExcelCommandView view_;
    AutomationHandle ExcelApp_;
    AutomationHandle Workbook_;
    AutomationHandle Sheet_;
    AutomationHandle Cell_;
    bool toldGone_ = false;
};

} // namespace kelvara
