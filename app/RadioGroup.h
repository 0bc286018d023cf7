#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace kelvara {

// A captioned group of radio buttons in equal columns, one of them selected.
// clicked() comes only from the operator's clicks, every click (also on the
// button already selected); setItemIndex() from the program raises nothing.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& name, const QString& caption, const QStringList& items, int columns,
               QWidget* parent = nullptr);

    // The selected position, -1 when none.
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton* button(int index) const;
    int count() const;

signals:
    void clicked(int index);
    // Any change of the selection, by the operator or by the program.
    void selected(int index);

private:
    QButtonGroup* buttons_;
};

} // namespace kelvara
