// The controls of the main window, as its form description places them.
#include "app/ButtonPicture.h"
#include "app/DockingToolBar.h"
#include "app/ListSelection.h"
#include "app/MainForm.h"
#include "app/RadioGroup.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace kelvara {
namespace {

constexpr QSize kToolbarButton(48, 32);
constexpr QSize kPictureButton(44, 32);
constexpr int kListHeight = 20;

QToolButton* makeButton(QWidget* parent, const QString& name, const QString& text, QSize size) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setFixedSize(size);
    button->setAutoRaise(true);
    parent->layout()->addWidget(button);
    return button;
}

// A toolbar's client: buttons side by side, no gaps.
QWidget* makeButtonRow(const QString& name) {
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* layout = new QBoxLayout(QBoxLayout::LeftToRight, row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return row;
}

// A tool window's client: one radio group filling it.
RadioGroup* makeRadioClient(const QString& name, const QString& caption, const QStringList& items,
                            int columns, QSize size) {
    auto* group = new RadioGroup(name, caption, items, columns);
    group->setAccessibleName(caption);
    group->setFixedSize(size);
    return group;
}

// The Color group's entries, in the order of the colour indexes.
QStringList colourNames() {
    QStringList names;
    for (int colour = kColorDirect; colour <= kColorCmyk; ++colour)
        names << QString::fromLatin1(ColourName(colour));
    return names;
}

// The model list's entries, in the order of the model indexes.
QStringList modelNames() {
    QStringList names;
    for (const InstrumentModel& model : InstrumentModels())
        names << QString::fromStdString(model.name);
    return names;
}

struct SettingsListPlace {
    const char* labelName;
    const char* labelText;
    QPoint labelAt;
    const char* listName;
    QPoint listAt;
    int width;
    QStringList items;
};

// Made with the window, so that the model list holds every model added before it.
std::vector<SettingsListPlace> settingsLists() {
    return {
        {"Label1",
         "BaudRate",
         {0, 0},
         "ComboBoxBaudRate",
         {0, 16},
         73,
         {"300", "1200", "2400", "4800", "9600", "19200"}},
        {"Label2", "DataBits", {72, 0}, "ComboBoxDataBits", {72, 16}, 57, {"5", "6", "7", "8"}},
        {"Label3", "StopBits", {128, 0}, "ComboBoxStopBits", {128, 16}, 57, {"1", "1.5", "2"}},
        {"Label4",
         "Parity",
         {184, 0},
         "ComboBoxParity",
         {184, 16},
         57,
         {"Even", "Mark", "None", "Odd", "Space"}},
        {"Label5", "Model", {240, 0}, "ComboBoxModel", {240, 16}, 120, modelNames()},
        {"Label6", "CR+LF / CR", {364, 1}, "ComboBoxCrLf", {365, 15}, 73, {"CR+LF", "CR", "LF"}},
    };
}

// The width at which a closed list, `width` wide as placed, shows each of its entries
// whole in its own font: the place's width, or more.
int wholeEntriesWidth(const QComboBox* list, int width) {
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.rect = QRect(0, 0, width, kListHeight);
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, list);
    const QMargins margins = list->lineEdit() ? list->lineEdit()->textMargins() : QMargins();
    // A line edit keeps 2 pixels on either side of its text.
    const int room = field.width() - margins.left() - margins.right() - 4;
    int longest = 0;
    for (int i = 0; i < list->count(); ++i)
        longest = std::max(longest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
    return width + std::max(0, longest - room);
}

} // namespace

void TMainForm::createToolbar() {
    QWidget* buttons = makeButtonRow(QStringLiteral("ToolbarButtons"));
    ToolbarButtonExcel = makeButton(buttons, "ToolbarButtonExcel", "Excel", kToolbarButton);
    ToolbarButtonStart = makeButton(buttons, "ToolbarButtonStart", "Start", kToolbarButton);
    ToolbarButtonStop = makeButton(buttons, "ToolbarButtonStop", "Stop", kToolbarButton);
    ToolbarButtonStop->setEnabled(false);
    ToolbarButton2 = makeButton(buttons, "ToolbarButton2", "Quit", kToolbarButton);
    ToolbarButtonReset = makeButton(buttons, "ToolbarButtonReset", "Reset", kToolbarButton);
    DockingToolBar::Options options;
    options.turnsAtSides = true;
    options.leadingGap = 1; // the toolbar stands at position 1 of its row
    Toolbar = new DockingToolBar("Toolbar", "Toolbar", buttons, options, this);
}

void TMainForm::createComPortWindow() {
    RadioGroupComport =
        makeRadioClient("RadioGroupComport", "Com Port", {"Com 1", "Com 2"}, 2, {135, 32});
    RadioGroupComport->setItemIndex(0);
    ToolWindow971 =
        new DockingToolBar("ToolWindow971", "ToolWindowCom", RadioGroupComport, {}, this);
}

void TMainForm::createPictureToolbar() {
    QWidget* buttons = makeButtonRow(QStringLiteral("Toolbar971Buttons"));
    ToolbarButton971 = makeButton(buttons, "ToolbarButton971", QString(), kPictureButton);
    ToolbarButton971->setAccessibleName(QStringLiteral("Kelvara picture"));
    ToolbarButton971->setIcon(programPicture());
    ToolbarButton971->setIconSize({24, 24});
    DockingToolBar::Options options;
    options.turnsAtSides = true;
    Toolbar971 = new DockingToolBar("Toolbar971", "Toolbar971", buttons, options, this);
}

void TMainForm::createColorWindow() {
    RadioGroupColor = makeRadioClient("RadioGroupColor", "Color", colourNames(), 6, {324, 36});
    RadioGroupColor->setItemIndex(kColorDirect);
    RadioGroupColor->setEnabled(false);
    ToolWindow972 = new DockingToolBar("ToolWindow972", "ToolWindowCol", RadioGroupColor, {}, this);
}

void TMainForm::createKeyWindow() {
    KeySelect = makeRadioClient("KeySelect", "Enter Key", {"Enter", "Tab"}, 2, {148, 36});
    KeySelect->setItemIndex(kLineEndEnter);
    DockingToolBar::Options options;
    options.closeButtonWhenFloating = true;
    ToolWindow973 = new DockingToolBar("ToolWindow973", "ToolWindow973", KeySelect, options, this);
}

void TMainForm::createSettingsWindow() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("ToolWindowSetClient"));
    // The window's font from the start, so that the lists measure their entries in it.
    panel->setFont(font());
    QComboBox** lists[] = {&ComboBoxBaudRate, &ComboBoxDataBits, &ComboBoxStopBits,
                           &ComboBoxParity,   &ComboBoxModel,    &ComboBoxCrLf};
    QLabel** labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6};
    // A list widened to show its entries whole moves the ones after it to the right.
    int widened = 0;
    // Created left to right, which is also the tab order.
    const std::vector<SettingsListPlace> places = settingsLists();
    for (int i = 0; i < 6; ++i) {
        const SettingsListPlace& place = places[static_cast<std::size_t>(i)];
        const QPoint shift(widened, 0);
        *labels[i] = new QLabel(QString::fromLatin1(place.labelText), panel);
        (*labels[i])->setObjectName(QString::fromLatin1(place.labelName));
        (*labels[i])->move(place.labelAt + shift);
        *lists[i] = new QComboBox(panel);
        (*lists[i])->setObjectName(QString::fromLatin1(place.listName));
        (*lists[i])->setAccessibleName((*labels[i])->text());
        (*labels[i])->setBuddy(*lists[i]);
        makeTypableList(*lists[i]);
        (*lists[i])->addItems(place.items);
        const int width = wholeEntriesWidth(*lists[i], place.width);
        widened += width - place.width;
        (*lists[i])->setGeometry(QRect(place.listAt + shift, QSize(width, kListHeight)));
        // The drop-down shows whole entries too, whatever the list's width.
        QAbstractItemView* entries = (*lists[i])->view();
        entries->setMinimumWidth(entries->sizeHintForColumn(0) + 2 * entries->frameWidth() +
                                 entries->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    }
    panel->setFixedSize(450 + widened, 36);
    ToolWindowSet = new DockingToolBar("ToolWindowSet", "ToolWindowSet", panel, {}, this);
}

void TMainForm::arrangeTopDock() {
    // Three rows, each a line of bars side by side:
    //   0: Toolbar, ToolWindow971, Toolbar971   1: ToolWindow972, ToolWindow973
    //   2: ToolWindowSet
    addDockWidget(Qt::TopDockWidgetArea, Toolbar);
    splitDockWidget(Toolbar, ToolWindow972, Qt::Vertical);
    splitDockWidget(ToolWindow972, ToolWindowSet, Qt::Vertical);
    splitDockWidget(Toolbar, ToolWindow971, Qt::Horizontal);
    splitDockWidget(ToolWindow971, Toolbar971, Qt::Horizontal);
    splitDockWidget(ToolWindow972, ToolWindow973, Qt::Horizontal);
}

} // namespace kelvara
