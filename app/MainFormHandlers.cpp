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
    session_->PacketReceived(buffer, choices());
}

// The receive thread has ended through a failure (a read error: the cable pulled, the
// device gone).
void TMainForm::ReceiveFailed(const std::string& message) {
    wakeTick(); // the line it was reading has been ended: it may be a reading
    session_->ReceiveFailed(message);
}

// Tick of Timer: takes what a change of model or a failed port has completed. Readings
// that blocks complete are taken as the blocks arrive.
void TMainForm::Timing() {
    restTickIfIdle(session_->Timing(choices()));
}

// The tick runs every 50 ms while it finds work. Once a tick finds nothing to do it rests,
// ticking once a second, so that an idle window costs next to nothing. Whatever can give
// it work again wakes it at once: a line ended by a failing port, a change of model.
void TMainForm::wakeTick() {
    if (Timer->interval() == kTickInterval)
        return;
    Timer->start(kTickInterval);
    QMetaObject::invokeMethod(this, guarded([this] { Timing(); }), Qt::QueuedConnection);
}

// Nothing to do: no line was taken.
void TMainForm::restTickIfIdle(bool tookSomething) {
    if (!tookSomething && Timer->interval() != kRestingTickInterval)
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

// Readings on their way to the spreadsheet are finished first; readings held are given up
// only once the operator agrees. The session says when a quit that waited may go on. The
// window then stays, answering, until the session has ended the delivery's last call and
// the journal's rows, and closes once it reports so.
void TMainForm::closeEvent(QCloseEvent* event) {
    switch (session_->Quit()) {
    case Session::QuitAnswer::Proceed:
        if (sessionEnded_) {
            QMainWindow::closeEvent(event);
            return;
        }
        event->ignore();
        setStatusText(QStringLiteral("Quitting..."));
        session_->End([this] {
            sessionEnded_ = true;
            close();
        });
        return;
    case Session::QuitAnswer::AfterDelivery:
        event->ignore();
        return;
    case Session::QuitAnswer::AskFirst:
        event->ignore();
        if (askToGiveUpReadings())
            session_->GiveUpReadingsAndQuit();
        return;
    }
}

// Readings that wait for the spreadsheet, or fail, would be lost to it by quitting.
bool TMainForm::askToGiveUpReadings() {
    const QString why = QString::fromStdString(session_->ReadingHeldBy());
    const std::size_t waiting = session_->ReadingsWaiting();
    const QString question =
        waiting == 1 ? QStringLiteral("A reading has not reached the spreadsheet yet: %1.\n\n"
                                      "Quit anyway and give it up?")
                           .arg(why)
                     : QStringLiteral("%1 readings have not reached the spreadsheet yet: %2.\n\n"
                                      "Quit anyway and give them up?")
                           .arg(waiting)
                           .arg(why);
    return askMessageBox({QMessageBox::Question, QString::fromLatin1(kApplicationTitle), question});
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

// Click of "Reset": starts a new page of the log at once, and gives up every reading not
// in the spreadsheet yet, whatever holds it.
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
