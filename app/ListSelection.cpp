#include "app/ListSelection.h"

#include <QComboBox>
#include <QLineEdit>

namespace kelvara {

int selectedPosition(const QComboBox* list) {
    const int index = list->currentIndex();
    if (index < 0 || list->itemText(index) != list->currentText())
        return -1;
    return index;
}

QString selectedEntryText(const QComboBox* list) {
    const int index = selectedPosition(list);
    return index < 0 ? QString() : list->itemText(index);
}

void onOperatorChange(QComboBox* list, const std::function<void()>& handler) {
    QObject::connect(list, &QComboBox::activated, list, handler);
    QObject::connect(list->lineEdit(), &QLineEdit::textEdited, list, handler);
}

void makeTypableList(QComboBox* list) {
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    // Without completion, typed text stays as typed and selects nothing.
    list->setCompleter(nullptr);
    // An entry wider than the field shows its beginning, not its end.
    QLineEdit* field = list->lineEdit();
    QObject::connect(list, &QComboBox::currentIndexChanged, field,
                     [field] { field->setCursorPosition(0); });
}

} // namespace kelvara
