#pragma once

#include "delivery/ReadingDocument.h"
#include "delivery/office/OfficeConnection_uno.h"

#include <memory>

namespace kelvara {

// The Calc document that a reading goes into: the spreadsheet in front when the reading
// began, compared with the office's documents by identity.
class CalcReadingDocument : public ReadingDocument {
public:
    explicit CalcReadingDocument(std::shared_ptr<OfficeConnection> office);

    std::string fileInFront() override;
    void pin() override;
    State pinned() override;
    void unpin() override { pinned_.clear(); }

    // Where the reading's values and keys go: the pinned document, or while none is
    // pinned the spreadsheet in front. Throws EOleError.
    css::uno::Reference<css::frame::XModel> target() const;

private:
    bool isOpen(const css::uno::Reference<css::frame::XModel>& document) const;

    std::shared_ptr<OfficeConnection> office_;
    css::uno::Reference<css::frame::XModel> pinned_;
};

} // namespace kelvara
