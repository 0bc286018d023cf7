/*
 * Remembers one workbook by its automation object and answers where it stands and which window
 * serves it. pin() stores the active workbook, and pinned() later compares that object with what
 * the application reports. targetWindow() looks up the first window and keeps it only while a
 * workbook is pinned, so pinning has to clear it.
 */
#include "delivery/excel/ExcelReadingWorkbook.h"

#include "delivery/OleError.h"

#include <cctype>

namespace kelvara {

namespace {

// "C:\Press\run 12.xlsx" or "\\server\share\run.xlsx"; not "Book1" nor "https://...".
bool isLocalFile(const std::string& name) {
    const bool drive = name.size() > 2 && std::isalpha(static_cast<unsigned char>(name[0])) &&
                       name[1] == ':' && (name[2] == '\\' || name[2] == '/');
    return drive || name.rfind("\\\\", 0) == 0;
}

} // namespace

void requireWorkbook(const AutomationHandle& answer, const std::string& then) {
    if (answer.isEmpty()) {
        throw EOleError(ResultCode::kNoObject,
                        "Excel has no workbook open: open or create one in Excel, then " + then);
    }
}

AutomationHandle ExcelReadingWorkbook::activeWorkbook() {
    AutomationHandle active = application_.getProperty("ActiveWorkbook");
    requireWorkbook(active, "the reading goes into its active cell");
    return active;
}

std::string ExcelReadingWorkbook::fileInFront() {
    const PropertyValue name = activeWorkbook().object()->getValue("FullName");
    return isLocalFile(name.text) ? name.text : std::string();
}

void ExcelReadingWorkbook::pin() {
    // When no workbook is open this throws before the assignment, so an earlier pin and its window
    // stay as they were.
    pinned_ = activeWorkbook();
    // A window kept from an earlier pin would otherwise still be returned by targetWindow() for
    // the new workbook.
    window_ = AutomationHandle();
}

// The active workbook is compared first: while the reading's is in front, one call tells.
ReadingDocument::State ExcelReadingWorkbook::pinned() {
    if (pinned_.isEmpty()) {
        return State::InFront;
    }
    const AutomationHandle active = application_.getProperty("ActiveWorkbook");
    // Having no active workbook does not yet mean Closed; the search in isOpen() decides that.
    if (!active.isEmpty() && active.object()->isSameObject(*pinned_.object())) {
        return State::InFront;
    }
    return isOpen(*pinned_.object()) ? State::Behind : State::Closed;
}

bool ExcelReadingWorkbook::isOpen(const AutomationObject& workbook) {
    const AutomationHandle workbooks = application_.getProperty("Workbooks");
    if (workbooks.isEmpty()) {
        return false;
    }
    const PropertyValue count = workbooks.object()->getValue("Count");
    // A count without a number becomes 0, so the loop is skipped and the workbook is reported as
    // not open.
    const long open = count.number ? static_cast<long>(*count.number) : 0;
    for (long index = 1; index <= open; ++index) {
        const AutomationHandle item = workbooks.object()->getItem(index);
        if (!item.isEmpty() && item.object()->isSameObject(workbook)) {
            return true;
        }
    }
    return false;
}

AutomationHandle ExcelReadingWorkbook::targetWindow() {
    if (!window_.isEmpty()) {
        return window_;
    }
    const AutomationHandle workbook = pinned_.isEmpty() ? activeWorkbook() : pinned_;
    const AutomationHandle windows = workbook.object()->getProperty("Windows");
    // An empty collection is passed on as the empty window, so the one check below covers both
    // cases.
    const AutomationHandle window = windows.isEmpty() ? windows : windows.object()->getItem(1);
    if (window.isEmpty()) {
        throw EOleError(ResultCode::kNoObject,
                        "The reading's workbook shows no window in Excel: its values and keys "
                        "have nowhere to go");
    }
    // Without a pin the active workbook may change between calls, so its window is looked up each
    // time.
    if (!pinned_.isEmpty()) {
        window_ = window;
    }
    return window;
}

} // namespace kelvara
