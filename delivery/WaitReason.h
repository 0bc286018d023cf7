#pragma once

namespace kelvara {

// Why a reading waits for the spreadsheet, as the status bar says after "Waiting: ".
namespace WaitReason {
inline constexpr char kEditingCell[] = "a cell is being edited in the spreadsheet";
inline constexpr char kDialogOpen[] = "a dialog is open in the spreadsheet";
inline constexpr char kBusy[] = "the spreadsheet is busy";
inline constexpr char kNotReady[] = "the spreadsheet is not ready for input";
} // namespace WaitReason

} // namespace kelvara
