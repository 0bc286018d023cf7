// The handlers of the main window's commands: the port, the log and the buttons
// without an action of their own.
#include "app/ExceptionDisplay.h"
#include "app/MainForm.h"
#include "app/MessageBoxes.h"
#include "app/RadioGroup.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace kelvara {

// OnPacketReceived of ComThread1: one received block into the log.
void TMainForm::PacketReceived(TComThread*, std::string& buffer) {
    session_->PacketReceived(buffer, ModelIndex());
    wakeTick();
}

// The receive thread has ended through a failure (a read error: the cable pulled, the
// device gone).
void TMainForm::ReceiveFailed(const std::string& message) {
    wakeTick(); // the line it was reading has been ended: it may be a reading
    session_->ReceiveFailed(message);
}

// Tick of Timer: hands the watched line to delivery once it is complete. A failure goes
// to the exception display once for each cause; the line is tried again every tick.
void TMainForm::Timing() {
    restTickIfIdle(session_->Timing(choices()));
}

// The tick runs every 50 ms while there is work: a line arriving, a block held back, a
// reading on its way or failing. Once a tick finds nothing to do it rests, ticking once a
// second, so that an idle window costs next to nothing. Whatever can give it work again
// wakes it at once: a block received, a line ended by a failing port, a reading ended, a
// change of model.
void TMainForm::wakeTick() {
    if (Timer->interval() == kTickInterval)
        return;
    Timer->start(kTickInterval);
    QMetaObject::invokeMethod(this, guarded([this] { Timing(); }), Qt::QueuedConnection);
}

// Nothing to do: no reading was cut or skipped, none failed (a failing line is tried
// every tick), and no block waits for room in the log.
void TMainForm::restTickIfIdle(TickOutcome outcome) {
    if (outcome == TickOutcome::Waiting && !session_->Capture().HasPending() &&
        Timer->interval() != kRestingTickInterval)
        Timer->setInterval(kRestingTickInterval);
}

// While a reading waits for a busy spreadsheet, or its delivery has stopped on a failure
// that is tried again, the status bar says so; afterwards it shows again what it showed
// before.
void TMainForm::showHold(const QString& shown) {
    if (!shown.isEmpty()) {
        if (!statusBeforeWait_) {
            statusBeforeWait_ = statusText();
        }
        StatusBar->showMessage(shown);
    } else if (statusBeforeWait_) {
        StatusBar->showMessage(*statusBeforeWait_);
        statusBeforeWait_.reset();
    }
}

// A reading on its way is finished first; one that is held is given up only once the
// operator agrees. The session says when a quit that waited may go on.
void TMainForm::closeEvent(QCloseEvent* event) {
    switch (session_->Quit()) {
    case Session::QuitAnswer::Proceed:
        QMainWindow::closeEvent(event);
        return;
    case Session::QuitAnswer::AfterDelivery:
        event->ignore();
        return;
    case Session::QuitAnswer::AskFirst:
        event->ignore();
        if (askToGiveUpReading())
            session_->GiveUpReadingAndQuit();
        return;
    }
}

// A reading that waits for the spreadsheet, or fails, would be lost by quitting.
bool TMainForm::askToGiveUpReading() {
    const QString why = QString::fromStdString(session_->ReadingHeldBy());
    return askMessageBox({QMessageBox::Question, QString::fromLatin1(kApplicationTitle),
                          QStringLiteral("A reading has not reached the spreadsheet yet: %1.\n\n"
                                         "Quit anyway and give it up?")
                              .arg(why)});
}

// Click of "Excel": launches the spreadsheet and shows it.
void TMainForm::StartExcel() {
    session_->StartExcel();
}

// Click of "Start": opens the port chosen in the Com Port group.
void TMainForm::Start() {
    const int port = RadioGroupComport->itemIndex();
    const bool opened =
        session_->Start(static_cast<unsigned int>(port + 1), portDevice(port).toStdString());
    showPortOutcome(port);
    if (opened) {
        RadioGroupComport->setEnabled(false);
        ToolbarButtonStop->setEnabled(true);
        ToolbarButtonStart->setEnabled(false);
        setSettingListsEnabled(false);
    }
}

// Click in "Com Port". The group is disabled while a port is open, so the component
// never refuses the change.
void TMainForm::ComChange() {
    const int port = RadioGroupComport->itemIndex();
    session_->ChoosePort(static_cast<unsigned int>(port + 1), portDevice(port).toStdString());
}

// Click in "Color": the choice is read when a reading is cut.
void TMainForm::ColorSelect() {}

// Click of "Stop": closes the port. The status text stays as it is.
void TMainForm::PortStop() {
    ToolbarButtonStop->setEnabled(false);
    session_->Stop();
    RadioGroupComport->setEnabled(true);
    ToolbarButtonStart->setEnabled(true);
    setSettingListsEnabled(true);
}

// Click of "Quit": closes the window, which ends the program.
void TMainForm::Quit() {
    close();
}

// Click of "Reset": starts a new page of the log at once, and gives up the reading on its
// way, whatever holds it.
void TMainForm::ResetButton() {
    session_->Reset();
}

void TMainForm::ResetCapture() {
    session_->ResetCapture();
}

// Click of the picture button: no action.
void TMainForm::About() {}

void TMainForm::setSettingListsEnabled(bool enabled) {
    for (QComboBox* list : {ComboBoxBaudRate, ComboBoxDataBits, ComboBoxStopBits, ComboBoxParity})
        list->setEnabled(enabled);
}

} // namespace kelvara
