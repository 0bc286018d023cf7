#pragma once

#include "delivery/AutomationObject.h"
#include "delivery/ReadingDocument.h"

#include <string>

namespace kelvara {

// The Excel workbook that a reading goes into: the active workbook when the reading
// began, told apart from Excel's other workbooks by identity (AutomationObject::
// isSameObject), never by name, which two workbooks may share. Made of late-bound calls on
// the application object (ActiveWorkbook, Workbooks), so that it serves any application
// with Excel's object model.
//
// A closed workbook is no longer among Workbooks; calls to the object of one fail as if
// Excel had gone, so none is made to the pinned workbook before it is known to be open.
class ExcelReadingWorkbook : public ReadingDocument {
public:
    explicit ExcelReadingWorkbook(AutomationObject& application) : application_(application) {}

    // The active workbook's FullName where it is a local file; empty for a workbook never
    // saved ("Book1") or one on the web.
    std::string fileInFront() override;
    void pin() override;
    State pinned() override;
    void unpin() override {
        pinned_ = AutomationHandle();
        window_ = AutomationHandle();
    }
    const Words& words() const override { return kWorkbookWords; }

    bool isPinned() const { return !pinned_.isEmpty(); }
    // The window of the workbook that the reading's values and keys go to: the pinned
    // workbook's first window, kept while it is pinned, or while none is pinned the active
    // workbook's. Throws EOleError, also while Excel has no workbook open.
    AutomationHandle targetWindow();
    // Calls `call` with targetWindow(). A kept window found closed (the workbook's other
    // window stays open) is looked up anew at the next call.
    template <class Call> auto throughWindow(Call&& call) {
        const AutomationHandle window = targetWindow();
        try {
            return call(*window.object());
        } catch (const EOleError& error) {
            if (error.resultCode() == ResultCode::kObjectClosed)
                window_ = AutomationHandle();
            throw;
        }
    }

private:
    AutomationHandle activeWorkbook();
    bool isOpen(const AutomationObject& workbook);

    AutomationObject& application_;
    AutomationHandle pinned_;
    AutomationHandle window_; // the pinned workbook's, once asked for
};

// Excel answers "ActiveWorkbook" and "ActiveCell" with no object while no workbook is
// open, as when it has just been started through automation: throws EOleError saying so,
// and what to do ("open or create one in Excel, then " + `then`).
void requireWorkbook(const AutomationHandle& answer, const std::string& then);

} // namespace kelvara
