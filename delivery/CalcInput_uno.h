#pragma once

#include "delivery/CalcReadingDocument_uno.h"
#include "delivery/CalcViewData.h"
#include "delivery/OfficeConnection_uno.h"
#include "delivery/SpreadsheetInput.h"

#include <memory>

namespace kelvara {

// Keys into the reading's spreadsheet document (see CalcReadingDocument::target), through
// the office's own toolkit: they reach that document's window on every interface of the
// office (x11, gtk3, kf5) and display server, whatever window has the focus.
class CalcInput : public SpreadsheetInput {
public:
    CalcInput(std::shared_ptr<OfficeConnection> office, const CalcReadingDocument& document);

    // A cell is being edited while the document's view does not offer Clone Formatting,
    // which the office withdraws exactly while an edit line is open in the sheet.
    State state() override;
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

} // namespace kelvara
