/*
 * Lays out radio buttons in a grid and gives each its list position as id, so that lookups and
 * both signals share one index.
 */
#include "app/RadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace kelvara {

RadioGroup::RadioGroup(const QString& name, const QString& caption, const QStringList& items,
                       int columns, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
    setObjectName(name);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 0, 4, 0);
    grid->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], this);
        radio->setObjectName(name + QString::number(i));
        buttons_->addButton(radio, i);
        // Each row fills before the next: with 3 columns, item 4 goes to row 1, column 1.
        grid->addWidget(radio, i / columns, i % columns);
    }
    for (int column = 0; column < columns; ++column)
        grid->setColumnStretch(column, 1);
    connect(buttons_, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
    // A change also toggles the old button off; passing on the checked one alone gives one signal
    // per change.
    connect(buttons_, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (checked)
            emit selected(index);
    });
}

int RadioGroup::itemIndex() const {
    return buttons_->checkedId();
}

// An index without a button, such as -1, keeps the present selection rather than clearing it.
void RadioGroup::setItemIndex(int index) {
    if (QAbstractButton* radio = buttons_->button(index))
        radio->setChecked(true);
}

QRadioButton* RadioGroup::button(int index) const {
    return qobject_cast<QRadioButton*>(buttons_->button(index));
}

int RadioGroup::count() const {
    return static_cast<int>(buttons_->buttons().size());
}

} // namespace kelvara
