#pragma once

#include "delivery/SpreadsheetInput.h"
#include "delivery/office/CalcReadingDocument_uno.h"
#include "delivery/office/CalcViewData.h"
#include "delivery/office/OfficeConnection_uno.h"

#include <memory>

namespace kelvara {

// Keys into the reading's spreadsheet document (see CalcReadingDocument::target), through
// the office's own toolkit: they reach that document's window on every interface of the
// office (x11, gtk3, kf5) and display server, whatever window has the focus.
class CalcInput : public SpreadsheetInput {
public:
    CalcInput(std::shared_ptr<OfficeConnection> office, const CalcReadingDocument& document);

    // A modal dialog is open while the office does not offer Quit (see below); a cell is
    // being edited while the document's view does not offer Clone Formatting, which the
    // office withdraws exactly while an edit line is open in the sheet.
    State state() override;
    // Read from the view data of the document's window, as the value's cell is.
    CellPosition cursor() override;
    // The key is confirmed by the cell cursor: a document held by a modal dialog drops
    // it, leaving the cursor where it was.
    KeyState pressKey(NavigationKey key) override;
    KeyState lastKey() override;

private:
    bool movesNothingFrom(NavigationKey key, const CellPosition& cursor,
                          const css::uno::Reference<css::frame::XModel>& document);
    bool movesAfterEnter();

    std::shared_ptr<OfficeConnection> office_;
    const CalcReadingDocument& document_;
    NavigationKey lastKey_ = NavigationKey::Return;
    CellPosition cursorBeforeLastKey_;
};

// A modal dialog of the office, whatever window is in front. Measured with LibreOffice 7.4
// under Xvfb and openbox, on its x11 (gen) and GTK3 interfaces alike:
// - The office disables ".uno:Quit" while any of its documents shows a modal dialog
//   (Format Cells, Options, Print, Delete Contents), with the dialog, the document or
//   another program's window in front; it is enabled again as soon as the dialog closes.
//   It stays enabled while a cell is being edited and while the non-modal Find & Replace
//   is open, which leaves the document taking keys.
// - The count is the office's, not the document's: a dialog of another document disables
//   Quit too, although this document still takes keys then. The reading waits for it all
//   the same.
// - The toolkit's top windows show the dialog (accessible role DIALOG, state MODAL) on x11
//   only: on GTK3 the dialog is a native window that the toolkit does not list, and its
//   active top window is none, as with another program in front. The document's windows
//   stay enabled, with the same accessible states, on both. Of the 880 commands that a
//   Calc document's frame dispatches, Quit is the only one that the dialog disables.

} // namespace kelvara
