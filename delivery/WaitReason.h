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
} // namespace WaitReason

} // namespace kelvara
