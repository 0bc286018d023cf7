#pragma once

#include <QString>

#include <functional>

class QComboBox;

namespace kelvara {

// The drop-down lists of the window accept typing in their text field. Typing leaves
// Qt's current index where it was, so a list counts as having no entry selected while
// its text differs from the text of its current entry: then its selected position is
// -1 and the text of the selected entry is empty. Selecting a position from the
// program shows that entry's text again.

int selectedPosition(const QComboBox* list);
// The text of the entry at the selected position; empty when none is selected.
QString selectedEntryText(const QComboBox* list);

// Calls `handler` on the list's change event: when the operator picks an entry or types
// in the text field, never when the program selects a position.
void onOperatorChange(QComboBox* list, const std::function<void()>& handler);

// An editable drop-down list as the window uses it: typing never adds an entry.
void makeTypableList(QComboBox* list);

} // namespace kelvara
