#pragma once

#include <QString>

#include <array>

class QSettings;

namespace kelvara {

class TMainForm;

// What the operator chose in the window, kept from one run to the next: the device
// behind each port, the port, the model, the colour, the line end, the CR+LF choice,
// whether readings go to the spreadsheet,
// the line settings (what the lists show and what the port was given), and the window's
// size, place and bars. A port marked in `keepSavedDevice` keeps the device saved before
// (one named for this run alone, by the environment, is not saved over it).
void saveOperatorSettings(const TMainForm& form, QSettings& settings,
                          const std::array<bool, 2>& keepSavedDevice = {false, false});

// Shows and uses what saveOperatorSettings kept. An entry that is missing, unreadable or
// out of range leaves that choice as the window starts without saved settings.
void restoreOperatorSettings(TMainForm& form, QSettings& settings);

// What a station without a window takes from the settings the window saved: the model as
// the list names it, the colour's position and the device behind "Com 1"; empty or 0
// where none was saved or an entry cannot be read.
struct SavedStation {
    QString model;
    int colour = 0;
    QString device;
};
SavedStation savedStation(const QSettings& settings);

} // namespace kelvara
