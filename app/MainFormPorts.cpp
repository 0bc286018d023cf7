// Which device each of "Com 1" and "Com 2" stands for: the port menu on a right click of
// the Com Port group, the buttons' tooltips, and why a port did not open.
#include "app/ExceptionDisplay.h"
#include "app/MainForm.h"
#include "app/MessageBoxes.h"
#include "app/PlantDialog.h"
#include "app/RadioGroup.h"
#include "journal/ReadingJournal.h"

#include <QDesktopServices>
#include <QDir>
#include <QInputDialog>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>

namespace kelvara {
namespace {

// Ports are counted from 0 in the code and from 1 for the operator, so port 0 reads "Com 1".
QString portCaption(int port) {
    return QStringLiteral("Com %1").arg(port + 1);
}

// Only the exact text "Comport Unavailable." leads on to the reason of the failed open; any other
// error text is returned as it stands. The comparison must therefore keep matching the component's
// wording, or the hints below are never reached.
QString whyNotOpened(const TComThread& component) {
    const OpenFailure& failure = component.LastOpenFailure();
    if (component.LastError() != "Comport Unavailable.")
        return QString::fromStdString(component.LastError());
    switch (failure.reason) {
    case OpenFailure::missing:
        return QStringLiteral("no such device; is the instrument's cable plugged in? A right "
                              "click on \"Com Port\" lists the serial ports");
    case OpenFailure::inUse:
        return QStringLiteral("in use by another program");
    case OpenFailure::permission:
        return QStringLiteral("permission denied; add your user to the dialout group "
                              "(sudo adduser $USER dialout), then log out and in again");
    default:
        return QString::fromStdString(systemErrorText(failure.errorCode));
    }
}

} // namespace

// Needs the Com Port group and the picture button to exist already. The closing loop gives both
// ports an empty device, which fills their tooltips and hands the selected port's device to the
// component.
void TMainForm::bindPortMenus() {
    // A click with the right button on either radio button reaches the group.
    RadioGroupComport->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RadioGroupComport, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        // A click beside both buttons means the selected port; a button under the pointer takes
        // precedence. With nothing selected the index is negative, and the menu is then for port
        // 0.
        int port = RadioGroupComport->itemIndex();
        for (int i = 0; i < RadioGroupComport->count(); ++i) {
            QRadioButton* button = RadioGroupComport->button(i);
            if (button->geometry().contains(at))
                port = i;
        }
        showPortMenu(port < 0 ? 0 : port, RadioGroupComport->mapToGlobal(at));
    });
    ToolbarButton971->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ToolbarButton971, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { showPictureMenu(ToolbarButton971->mapToGlobal(at)); });
    for (int port = 0; port < 2; ++port)
        setPortDevice(port, QString());
}

// An empty entry means that the port follows the system default, looked up at each call: port 1
// without a choice gives defaultSerialDevice(2).
QString TMainForm::deviceOpenedBy(int port) const {
    const QString& chosen = portDevices_.at(port);
    return chosen.isEmpty()
               ? QString::fromStdString(defaultSerialDevice(static_cast<unsigned int>(port + 1)))
               : chosen;
}

// The component gets the device only when this port is the selected one, since otherwise the
// selected port would be pointed at the other port's device. It gets the entry as stored, empty
// for the default, while the tooltip names the device that this resolves to.
void TMainForm::setPortDevice(int port, const QString& device) {
    portDevices_.at(port) = device;
    RadioGroupComport->button(port)->setToolTip(deviceOpenedBy(port));
    if (RadioGroupComport->itemIndex() == port)
        ComThread1.SetDevice(device.toStdString());
}

void TMainForm::showPortMenu(int port, const QPoint& where) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PortMenu"));
    menu.addSection(QStringLiteral("%1 stands for").arg(portCaption(port)));
    const QString current = deviceOpenedBy(port);
    const auto addChoice = [&](const QString& label, const QString& device, bool checked) {
        // The handler holds copies of the port and device, because addChoice has returned, and its
        // reference parameters are gone, by the time the item is clicked.
        QAction* action =
            menu.addAction(label, this, [this, port, device] { setPortDevice(port, device); });
        action->setCheckable(true);
        action->setChecked(checked);
        action->setToolTip(device);
    };
    // Asked each time the menu opens, so the list follows devices as they come and go. Without a
    // lister the menu shows no ports but still offers the default and a typed device.
    const QList<SerialPortEntry> ports = serialPorts_ ? serialPorts_() : QList<SerialPortEntry>();
    // A listed device is ticked only if it was chosen explicitly. When it merely equals the system
    // default, the default item alone carries the tick.
    for (const SerialPortEntry& entry : ports)
        addChoice(entry.label, entry.device,
                  !portDevices_.at(port).isEmpty() && entry.device == current);
    if (ports.isEmpty())
        menu.addAction(QStringLiteral("No serial ports found"))->setEnabled(false);
    menu.addSeparator();
    // Stores an empty device rather than the name shown in the label, so that the port goes on
    // following the default.
    addChoice(
        QStringLiteral("System default (%1)")
            .arg(QString::fromStdString(defaultSerialDevice(static_cast<unsigned int>(port + 1)))),
        QString(), portDevices_.at(port).isEmpty());
    menu.addAction(QStringLiteral("Other device..."), this,
                   [this, port] { askForOtherDevice(port); });
    // Blocks until the menu closes, which is why the menu can live on the stack.
    menu.exec(where);
}

// The field starts with the device now in force, so accepting it unchanged turns a default into an
// explicit choice. Cancelling or leaving only blanks changes nothing; going back to the default is
// done from the port menu.
void TMainForm::askForOtherDevice(int port) {
    bool accepted = false;
    const QString device =
        QInputDialog::getText(this, QStringLiteral("Other device"),
                              QStringLiteral("Device behind \"%1\":").arg(portCaption(port)),
                              QLineEdit::Normal, deviceOpenedBy(port), &accepted)
            .trimmed();
    if (accepted && !device.isEmpty())
        setPortDevice(port, device);
}

// The status text says only whether the port opened; its tooltip says which device, and
// why not.
void TMainForm::showPortOutcome(int port) {
    const QString device = QDir::toNativeSeparators(deviceOpenedBy(port));
    // Reads the component's state and last error, so it has to run right after the attempt to
    // open, as Start does, before another one replaces them.
    if (ComThread1.PortOpen())
        StatusBar->setToolTip(QStringLiteral("%1: %2").arg(portCaption(port), device));
    else
        StatusBar->setToolTip(
            QStringLiteral("%1 (%2): %3").arg(portCaption(port), device, whyNotOpened(ComThread1)));
}

// An item that opens a folder of the program's in the file manager; none given, it is
// disabled.
void TMainForm::addOpenFolder(QMenu& menu, const QString& text, const QString& folder,
                              const QString& whereItIs) {
    QAction* open = menu.addAction(text, this, [folder, whereItIs] {
        // Created first if absent, since a folder that does not exist yet could not be opened.
        QDir().mkpath(folder);
        // Without a file manager to open it, the operator is told where it is.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            showMessageBox({QMessageBox::Information, QString::fromLatin1(kApplicationTitle),
                            whereItIs.arg(QDir::toNativeSeparators(folder))});
    });
    open->setEnabled(!folder.isEmpty());
    open->setToolTip(QDir::toNativeSeparators(folder));
}

// Built anew for each click, so that the folders, the plant item and the tick show the state of
// the moment.
void TMainForm::showPictureMenu(const QPoint& where) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PictureMenu"));
    addOpenFolder(menu, QStringLiteral("Open Journal Folder"),
                  journal_ ? QString::fromStdString(journal_->folder()) : QString(),
                  QStringLiteral("The journal of readings is in %1"));
    addOpenFolder(menu, QStringLiteral("Open Log Folder"), logFolder_,
                  QStringLiteral("The diagnostic log is in %1"));
    QAction* plant = menu.addAction(QStringLiteral("Plant Publishing..."), this,
                                    [this] { editPlantPublishing(plant_, this); });
    // Without a plant the item cannot be clicked, so the editor is not called with a null pointer.
    plant->setEnabled(plant_ != nullptr);
    QAction* spreadsheet = menu.addAction(QStringLiteral("Readings to the Spreadsheet"), this,
                                          [this](bool on) { setSpreadsheetOn(on); });
    spreadsheet->setCheckable(true);
    // Setting the tick does not run the handler: addAction connects it to triggered, which a click
    // emits and setChecked does not. The handler receives the state after the click.
    spreadsheet->setChecked(spreadsheetOn());
    spreadsheet->setToolTip(QStringLiteral("Off: readings go to the journal and the plant only"));
    menu.exec(where);
}

} // namespace kelvara
