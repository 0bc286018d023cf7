#pragma once

namespace kelvara {

// Why a reading waits for the spreadsheet, as the status bar says after "Waiting: ".
namespace WaitReason {
inline constexpr char kEditingCell[] = "a cell is being edited in the spreadsheet";
inline constexpr char kNoSpreadsheetInFront[] =
    "no spreadsheet is in front of the office: open one or bring it to the front";
inline constexpr char kDialogOpen[] = "a dialog is open in the spreadsheet";
inline constexpr char kBusy[] = "the spreadsheet is busy";
inline constexpr char kNotReady[] = "the spreadsheet is not ready for input";
inline constexpr char kDocumentBehind[] =
    "the reading's document is not in front: bring it back to the front, or press Reset to "
    "give up the reading";
inline constexpr char kLastReadingsCell[] =
    "the cursor is still on the last reading's cell: move it on in the spreadsheet, or it "
    "moves on by itself once the spreadsheet is ready";
inline constexpr char kJournalInFront[] =
    "the document in front is Kelvara's journal: bring a worksheet to the front (to look at "
    "the journal, open it read-only)";
// The same two for a spreadsheet whose documents are workbooks (Excel).
inline constexpr char kWorkbookBehind[] =
    "the reading's workbook is not in front: bring it back to the front, or press Reset to "
    "give up the reading";
inline constexpr char kJournalWorkbookInFront[] =
    "the workbook in front is Kelvara's journal: bring another workbook to the front (to look "
    "at the journal, open it read-only)";
// A workbook or window that a call went to was closed just then; the next look at the
// reading's workbook tells whether it was the reading's.
inline constexpr char kObjectClosed[] = "a workbook of the spreadsheet is being closed";
} // namespace WaitReason

} // namespace kelvara
