// The handlers of the main window's commands: the port, the log and the buttons
// without an action of their own.
#include "app/LogView.h"
#include "app/MainForm.h"
#include "app/RadioGroup.h"

#include <QComboBox>
#include <QToolButton>

namespace kelvara {

// OnPacketReceived of ComThread1: one received block into the log.
void TMainForm::PacketReceived(TComThread*, std::string& buffer) {
    kelvara::PacketReceived(log_, buffer, ModelIndex());
    Memo1->showLog(log_);
}

// Tick of Timer: the place where the log is watched for completed readings.
void TMainForm::Timing() {}

// Click of "Excel": the place where the spreadsheet is launched.
void TMainForm::StartExcel() {}

// Click of "Start": opens the port chosen in the Com Port group.
void TMainForm::Start() {
    ComThread1.SetPort(static_cast<unsigned int>(RadioGroupComport->itemIndex() + 1));
    ComThread1.ComInit();
    if (ComThread1.PortOpen()) {
        setStatusText(QStringLiteral("Port Open..."));
        RadioGroupComport->setEnabled(false);
        ToolbarButtonStop->setEnabled(true);
        ToolbarButtonStart->setEnabled(false);
        setSettingListsEnabled(false);
    } else {
        // The component's own text of the failure is not shown.
        setStatusText(QStringLiteral("Port Error..."));
    }
}

// Click in "Com Port". The group is disabled while a port is open, so the component
// never refuses the change.
void TMainForm::ComChange() {
    ComThread1.SetPort(static_cast<unsigned int>(RadioGroupComport->itemIndex() + 1));
}

// Click in "Color": the choice is read when a reading is cut.
void TMainForm::ColorSelect() {}

// Click of "Stop": closes the port. The status text stays as it is.
void TMainForm::PortStop() {
    // ComClose keeps events flowing while it waits for the receive thread: Stop is
    // disabled first, so that a second click cannot begin a second close meanwhile.
    ToolbarButtonStop->setEnabled(false);
    ComThread1.ComClose();
    RadioGroupComport->setEnabled(true);
    ToolbarButtonStart->setEnabled(true);
    setSettingListsEnabled(true);
}

// Click of "Quit": closes the window, which ends the program.
void TMainForm::Quit() {
    close();
}

// Click of "Reset": the place where the log is restarted.
void TMainForm::ResetButton() {}

// Click of the picture button: no action.
void TMainForm::About() {}

void TMainForm::setSettingListsEnabled(bool enabled) {
    for (QComboBox* list : {ComboBoxBaudRate, ComboBoxDataBits, ComboBoxStopBits, ComboBoxParity})
        list->setEnabled(enabled);
}

} // namespace kelvara
