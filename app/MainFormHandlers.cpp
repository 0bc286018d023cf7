// The handlers of the main window's commands: the port, the log and the buttons
// without an action of their own.
#include "app/ExceptionDisplay.h"
#include "app/LogView.h"
#include "app/MainForm.h"
#include "app/MessageBoxes.h"
#include "app/RadioGroup.h"
#include "app/ReadingRecorder.h"
#include "common/Exception.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace kelvara {

// OnPacketReceived of ComThread1: one received block into the log.
void TMainForm::PacketReceived(TComThread*, std::string& buffer) {
    capture_.PacketReceived(buffer, ModelIndex());
    showCapture();
    wakeTick();
}

// The receive thread has ended through a failure (a read error: the cable pulled, the
// device gone). The line it was reading will never be finished: it is ended in the log,
// so that the bytes after the next Start begin a line of their own.
void TMainForm::ReceiveFailed(const std::string& message) {
    capture_.CloseUnfinishedLine();
    showCapture();
    wakeTick();
    showException(message);
}

// Tick of Timer: hands the watched line to delivery once it is complete. A failure goes
// to the exception display once for each cause; the line is tried again every tick.
void TMainForm::Timing() {
    delivery_->SetEnterKeyChoice(KeySelect->itemIndex());
    ReadingRecorder reading(*delivery_);
    TickOutcome outcome = TickOutcome::Waiting;
    try {
        outcome = capture_.Timing(ModelIndex(), RadioGroupColor->itemIndex(), reading);
    } catch (...) {
        sendReading(journalReceived(reading.values()));
        throw;
    }
    JournalRowWritten received;
    if (outcome == TickOutcome::Skipped)
        reportSkippedLine();
    else if (outcome == TickOutcome::Dispatched && reading.values().isEmpty())
        journalReadingWithoutCells();
    else
        received = journalReceived(reading.values());
    sendReading(received);
    showCapture();
    restTickIfIdle(outcome);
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
    if (outcome == TickOutcome::Waiting && !capture_.HasPending() &&
        Timer->interval() != kRestingTickInterval)
        Timer->setInterval(kRestingTickInterval);
}

// A line that ended too short for the model was passed over: the status and the journal
// say so, once, as it happens.
void TMainForm::reportSkippedLine() {
    const QString model = ComboBoxModel->currentText();
    journalLine(capture_.SkippedLine(), QStringLiteral("skipped: too short for %1").arg(model));
    setStatusText(QStringLiteral("Skipped a line too short for %1.").arg(model));
}

// A reading of a model that has no positions in the spreadsheet (the Macbeth RD-914):
// the journal keeps it, and the operator is told once where such readings go.
void TMainForm::journalReadingWithoutCells() {
    const QString model = ComboBoxModel->currentText();
    journalLine(capture_.LastLine(),
                QStringLiteral("not delivered: no positions for %1").arg(model));
    if (toldOfReadingsWithoutCells_)
        return;
    toldOfReadingsWithoutCells_ = true;
    setStatusText(
        QStringLiteral("%1: readings go to the journal, not to the spreadsheet.").arg(model));
}

// A step of the reading on its way failed; it is tried again meanwhile. Shown once per
// cause.
void TMainForm::stepFailed(const std::string& message) {
    journalFailure(QString::fromStdString(message));
    showException(message);
}

// The reading on its way was delivered, or stopped for good: then the operator hears
// what of it landed.
void TMainForm::readingEnded(const ReadingEnd& end) {
    wakeTick();
    if (end.kind == ReadingEnd::Delivered) {
        journalEnded(QStringLiteral("delivered"));
    } else {
        showStoppedReading(end.message);
        showException(end.message);
    }
    closeOnceDelivered();
}

void TMainForm::showStoppedReading(const std::string& message) {
    const QString text = QString::fromStdString(message);
    journalEnded(text);
    setStatusText(text);
}

// A Quit that waits for the reading on its way closes the window once the reading is in,
// or once it stalls (then the operator is asked).
void TMainForm::closeOnceDelivered() {
    if (closeWhenDelivered_ && (!delivery_->Delivering() || delivery_->Stalled())) {
        closeWhenDelivered_ = false;
        close();
    }
}

// While a reading waits for a busy spreadsheet, or its delivery has stopped on a failure
// that is tried again, the status bar says so; afterwards it shows again what it showed
// before.
void TMainForm::showDeliveryWait() {
    const std::string& reason = delivery_->WaitingFor();
    const std::string& failure = delivery_->FailingWith();
    QString shown;
    if (!reason.empty()) {
        shown = QStringLiteral("Waiting: %1").arg(QString::fromStdString(reason));
    } else if (!failure.empty()) {
        shown = QStringLiteral("Stopped: %1 (tried again; Reset gives up the reading)")
                    .arg(QString::fromStdString(failure));
    }
    if (!shown.isEmpty()) {
        if (!statusBeforeWait_) {
            statusBeforeWait_ = statusText();
        }
        StatusBar->showMessage(shown);
    } else if (statusBeforeWait_) {
        StatusBar->showMessage(*statusBeforeWait_);
        statusBeforeWait_.reset();
    }
    closeOnceDelivered();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (readingGivenUpForQuit_ || !delivery_->Delivering()) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    if (!delivery_->Stalled()) {
        closeWhenDelivered_ = true;
    } else if (askToGiveUpReading()) {
        giveUpReadingAndQuit();
    }
}

void TMainForm::giveUpReadingAndQuit() {
    delivery_->DiscardReading([this](const std::optional<ReadingProgress>& given) {
        journalEnded(given && given->landed
                         ? QStringLiteral("not delivered: the program was quit after %1")
                               .arg(QString::fromStdString(given->landedText()))
                         : QStringLiteral("not delivered: the program was quit"));
        readingGivenUpForQuit_ = true;
        close();
    });
}

// A reading that waits for the spreadsheet, or fails, would be lost by quitting.
bool TMainForm::askToGiveUpReading() {
    const std::string& reason = delivery_->WaitingFor();
    const QString why = QString::fromStdString(reason.empty() ? delivery_->FailingWith() : reason);
    return askMessageBox({QMessageBox::Question, QString::fromLatin1(kApplicationTitle),
                          QStringLiteral("A reading has not reached the spreadsheet yet: %1.\n\n"
                                         "Quit anyway and give it up?")
                              .arg(why)});
}

// Click of "Excel": launches the spreadsheet and shows it.
void TMainForm::StartExcel() {
    delivery_->StartExcel();
}

// Click of "Start": opens the port chosen in the Com Port group.
void TMainForm::Start() {
    const int port = RadioGroupComport->itemIndex();
    ComThread1.SetPort(static_cast<unsigned int>(port + 1));
    ComThread1.SetDevice(portDevice(port).toStdString());
    ComThread1.ComInit();
    showPortOutcome(port);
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
    // Whether or not the port opened: the spreadsheet's active workbook and sheet. A
    // failure here leaves the port step in force.
    delivery_->Start();
}

// Click in "Com Port". The group is disabled while a port is open, so the component
// never refuses the change.
void TMainForm::ComChange() {
    const int port = RadioGroupComport->itemIndex();
    ComThread1.SetPort(static_cast<unsigned int>(port + 1));
    ComThread1.SetDevice(portDevice(port).toStdString());
}

// Click in "Color": the choice is read when a reading is cut.
void TMainForm::ColorSelect() {}

// Click of "Stop": closes the port. The status text stays as it is.
void TMainForm::PortStop() {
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

// Click of "Reset": starts a new page of the log at once, and gives up the reading on its
// way, whatever holds it. Where some of its values had landed, the operator is told
// which: the cursor stays where they left it.
void TMainForm::ResetButton() {
    delivery_->DiscardReading([this](const std::optional<ReadingProgress>& given) {
        showDeliveryWait();
        if (given && given->landed > 0) {
            const QString landed = QString::fromStdString(given->landedText());
            journalEnded(QStringLiteral("discarded after %1").arg(landed));
            setStatusText(QStringLiteral("Reading given up after %1: the cursor stays after them.")
                              .arg(landed));
        } else {
            journalEnded(QStringLiteral("discarded"));
        }
    });
    ResetCapture();
}

void TMainForm::ResetCapture() {
    capture_.ResetCapture();
    showCapture();
}

// Shows the log as it is now. While the capture holds a block back (the readings come
// faster than the spreadsheet takes them), the receiver waits, so that the bytes wait
// in the port's queue rather than push undelivered readings out of the log.
void TMainForm::showCapture() {
    Memo1->showLog(capture_.Log());
    ComThread1.HoldReceiving(capture_.HasPending());
}

// Click of the picture button: no action.
void TMainForm::About() {}

void TMainForm::setSettingListsEnabled(bool enabled) {
    for (QComboBox* list : {ComboBoxBaudRate, ComboBoxDataBits, ComboBoxStopBits, ComboBoxParity})
        list->setEnabled(enabled);
}

} // namespace kelvara
