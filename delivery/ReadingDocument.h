#pragma once

#include "delivery/WaitReason.h"

#include <string>

namespace kelvara {

// The document that one reading goes into. The reading's first value pins the document
// in front; its other values and its keys go to that document or nowhere: while another
// document is in front the reading waits, and once the document is closed the reading
// stops, so that no reading is ever split across two documents.
class ReadingDocument {
public:
    enum class State { InFront, Behind, Closed };

    // What the operator is told of the reading's document, in the spreadsheet's own word
    // for it (a Calc "document", an Excel "workbook").
    struct Words {
        const char* behind;         // the wait while another document is in front
        const char* refusedInFront; // the wait while a refused file is in front
        const char* closed;         // the start of the stop's message: "The reading's document"
    };

    virtual ~ReadingDocument() = default;

    // The local file of the document in front, empty while it has none (never saved).
    // Failures throw EOleError.
    virtual std::string fileInFront() = 0;
    // Pins the document in front for the reading on its way. Failures throw EOleError.
    virtual void pin() = 0;
    // Where the pinned document is now. Failures throw EOleError.
    virtual State pinned() = 0;
    // The reading has ended: values go to the document in front again.
    virtual void unpin() = 0;
    // The texts of the waits and the stop.
    virtual const Words& words() const { return kDocumentWords; }

    static constexpr Words kDocumentWords{WaitReason::kDocumentBehind, WaitReason::kJournalInFront,
                                          "The reading's document"};
    static constexpr Words kWorkbookWords{
        WaitReason::kWorkbookBehind, WaitReason::kJournalWorkbookInFront, "The reading's workbook"};
};

} // namespace kelvara
