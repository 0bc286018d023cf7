#include "delivery/office/CalcReadingDocument_uno.h"

#include "delivery/office/OfficeString_uno.h"
#include "delivery/office/UnoError_uno.h"

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <osl/file.hxx>

namespace kelvara {

using css::uno::Reference;

CalcReadingDocument::CalcReadingDocument(std::shared_ptr<OfficeConnection> office)
    : office_(std::move(office)) {}

std::string CalcReadingDocument::fileInFront() {
    const Reference<css::frame::XModel> document = currentSpreadsheet(*office_);
    return unoCall("reading the document's location", [&] {
        rtl::OUString path;
        const rtl::OUString url = document->getURL();
        if (url.isEmpty() ||
            osl::FileBase::getSystemPathFromFileURL(url, path) != osl::FileBase::E_None) {
            return std::string(); // never saved, or not a local file
        }
        return fromOfficeString(path);
    });
}

void CalcReadingDocument::pin() {
    pinned_ = currentSpreadsheet(*office_);
}

ReadingDocument::State CalcReadingDocument::pinned() {
    if (!pinned_.is()) {
        return State::InFront;
    }
    if (!isOpen(pinned_)) {
        return State::Closed;
    }
    // UNO references compare by the objects' identity. No document in front (the office
    // between two windows, or showing its start centre) leaves the reading's behind.
    const bool inFront = unoCall("looking for the document in front", [&] {
        return Reference<css::frame::XModel>(office_->desktop()->getCurrentComponent(),
                                             css::uno::UNO_QUERY) == pinned_;
    });
    return inFront ? State::InFront : State::Behind;
}

Reference<css::frame::XModel> CalcReadingDocument::target() const {
    return pinned_.is() ? pinned_ : currentSpreadsheet(*office_);
}

// A closed document is no longer among the office's components (its model may still
// answer some calls for a while).
bool CalcReadingDocument::isOpen(const Reference<css::frame::XModel>& document) const {
    return unoCall("looking for the reading's document", [&] {
        const Reference<css::container::XEnumeration> components =
            office_->desktop()->getComponents()->createEnumeration();
        while (components->hasMoreElements()) {
            const Reference<css::frame::XModel> open(components->nextElement(),
                                                     css::uno::UNO_QUERY);
            if (open == document) {
                return true;
            }
        }
        return false;
    });
}

} // namespace kelvara
