/*
 * Launches the spreadsheet and reads or writes it through automation handles. StartExcel has to
 * succeed first, since Start and PutCellValue both begin from the application handle that it
 * fills. Their automation calls run inside one wrapper, which enables the Excel button when the
 * application is lost and then passes the failure on. CheckApplication finds the same loss between
 * operations and reports it once per launch.
 */
#include "delivery/SpreadsheetAutomation.h"

#include "delivery/AutomationCalls.h"
#include "delivery/CellContent.h"
#include "delivery/CellValueText.h"
#include "delivery/OleError.h"
#include "delivery/excel/ExcelReadingWorkbook.h"

namespace kelvara {

SpreadsheetAutomation::SpreadsheetAutomation(AutomationServer& server, ExcelCommandView view)
    : server_(server), view_(std::move(view)) {}

SpreadsheetAutomation::~SpreadsheetAutomation() {
    // Released in the reverse of the order in which they are declared.
    Cell_ = AutomationHandle();
    Sheet_ = AutomationHandle();
    Workbook_ = AutomationHandle();
    ExcelApp_ = AutomationHandle();
}

template <class Call> void SpreadsheetAutomation::call(Call&& body) {
    try {
        body();
    } catch (const EOleError& error) {
        NoteFailure(error);
        // Rethrown unchanged, so the caller still gets the result code and the rest of the
        // operation is skipped.
        throw;
    }
}

void SpreadsheetAutomation::NoteFailure(const std::exception& failure) {
    // A failure of another type casts to null and leaves the button as it is.
    const auto* error = dynamic_cast<const EOleError*>(&failure);
    if (error && isApplicationGone(error->resultCode())) {
        view_.setExcelEnabled(true);
    }
}

void SpreadsheetAutomation::CheckApplication(bool mayCall) {
    // The order matters: an empty handle is never asked for its object, and after the loss has
    // been told the application is not asked again.
    if (toldGone_ || ExcelApp_.isEmpty() || !ExcelApp_.object()->applicationGone(mayCall)) {
        return;
    }
    toldGone_ = true;
    view_.setStatusText("The spreadsheet has closed. Press Excel to launch it again.");
    view_.setExcelEnabled(true);
}

void SpreadsheetAutomation::StartExcel() {
    view_.setStatusText("Launching Excel...");
    call([this] {
        CreateObject(server_, "Excel.Application", ExcelApp_);
        PutProperty(ExcelApp_, "Visible", "True");
    });
    // Reached only when both calls succeeded, so a failed launch does not rearm the notice.
    toldGone_ = false;
    view_.setStatusText("Launched Excel.");
    view_.setExcelEnabled(false);
}

void SpreadsheetAutomation::Start() {
    call([this] {
        GetProperty(ExcelApp_, "ActiveWorkbook", Workbook_);
        requireWorkbook(Workbook_, "press Start again");
        GetProperty(Workbook_, "ActiveSheet", Sheet_);
    });
}

void SpreadsheetAutomation::PutCellValue(const std::string& text) {
    call([this, &text] {
        PutProperty(ExcelApp_, "Visible", "True");
        GetProperty(ExcelApp_, "ActiveCell", Cell_);
        requireWorkbook(Cell_, "the reading goes into its active cell");
        const CellContent content = cellContentOf(text);
        PutProperty(Cell_, "Value",
                    content.kind == CellContent::Number
                        ? PropertyValue{text, content.number}
                        : PropertyValue{cellValueText(text), std::nullopt});
    });
}

} // namespace kelvara
