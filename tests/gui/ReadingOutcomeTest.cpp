// What the operator and the journal are told of a reading that does not land whole:
// given up by Reset or at Quit while it waits, stopped by its document closing, and the
// numbers the journal keeps whatever the locale. Through the real serial component on a
// pseudo-terminal, with a spreadsheet that takes keys through its own input and tells
// its documents apart, as Calc does.
#include "InstrumentLine.h"
#include "JournalRows.h"
#include "MessageBoxRecorder.h"
#include "RecordedForm.h"
#include "RecordingBackends.h"
#include "app/MainForm.h"
#include "capture/InstrumentModels.h"
#include "delivery/WaitReason.h"
#include "journal/ReadingJournal.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <clocale>
#include <memory>

using namespace kelvara;
using kelvara::test::InstrumentLine;
using kelvara::test::journalRows;
using kelvara::test::MessageBoxRecorder;

namespace {

using State = SpreadsheetInput::State;
using DocumentState = ReadingDocument::State;

const QByteArray kReading = "V0.04 C1.11 M2.22 Y3.33 \r\n";

} // namespace

class ReadingOutcomeTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // No box ever waits for an operator; the cases that expect one look at it.
        boxes_ = std::make_unique<MessageBoxRecorder>();
        folder_ = std::make_unique<QTemporaryDir>();
        journal_ = std::make_unique<ReadingJournal>(folder_->path().toStdString());
        input_ = std::make_unique<RecordingInput>(calls_);
        TMainForm::DeliveryBackEnds backEnds{
            std::make_unique<RecordingServer>(calls_, input_.get(), nullptr, &document_),
            std::make_unique<RecordingWindowSystem>(calls_), hurriedClock()};
        form_ = std::make_unique<TMainForm>(std::move(backEnds));
        form_->setJournal(journal_.get());
        form_->StartExcel();
        kelvara::test::settle(*form_);
        form_->ComboBoxModel->setCurrentIndex(kXRiteAll);
        calls_.clear();
    }
    void cleanup() {
        form_.reset();
        boxes_.reset();
        journal_.reset();
        folder_.reset();
        input_.reset();
        document_ = RecordingDocument();
        calls_.reset();
        std::setlocale(LC_ALL, "C");
    }

    // Reset gives up a reading whatever holds it. Where some of its values had landed,
    // the status and the journal say which, and the status where the cursor is: on the
    // last value's cell while its key waits behind the other document.
    void resetGivesUpAWaitingReadingAndSaysWhatLanded_data() {
        QTest::addColumn<bool>("afterFirstValue");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("status");
        QTest::newRow("waiting before its first value") << false << "discarded"
                                                        << "Port Open...";
        QTest::newRow("waiting behind another document")
            << true << "discarded after 1 of 4 values (1.11)"
            << "Reading given up after 1 of 4 values (1.11): the cursor is still on the cell of "
               "its last value.";
    }
    void resetGivesUpAWaitingReadingAndSaysWhatLanded() {
        QFETCH(bool, afterFirstValue);
        QFETCH(QString, outcome);
        QFETCH(QString, status);
        if (afterFirstValue)
            document_.states.assign(1000, DocumentState::Behind);
        else
            input_->states.assign(1000, State::EditingCell);
        InstrumentLine line;
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        line.send(kReading);
        QTRY_VERIFY_WITH_TIMEOUT(form_->statusText().startsWith(QStringLiteral("Waiting: ")),
                                 10000);

        QTest::mouseClick(form_->ToolbarButtonReset, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(form_->statusText(), status, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(
            journalRows(*folder_),
            (QStringList{"received,1.11,2.22,3.33,0.04", outcome + ",1.11,2.22,3.33,0.04"}), 10000);
        QTest::qWait(200);
        QCOMPARE(form_->statusText(), status); // nothing waits any more
        QCOMPARE(boxes_->boxes.size(), 0);
    }

    // Quit with a reading that waits asks first: No keeps the window and the reading,
    // Yes quits and the journal says so.
    void quitAsksBeforeGivingUpAWaitingReading() {
        input_->states.assign(100000, State::EditingCell);
        form_->show();
        InstrumentLine line;
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        line.send(kReading);
        QTRY_VERIFY_WITH_TIMEOUT(form_->statusText().startsWith(QStringLiteral("Waiting: ")),
                                 10000);

        MessageBoxRecorder& recorder = *boxes_;
        recorder.answer = false;
        QTest::mouseClick(form_->ToolbarButton2, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.boxes.size(), 1, 10000);
        QVERIFY(recorder.boxes[0].question);
        QCOMPARE(recorder.boxes[0].text,
                 QStringLiteral("A reading has not reached the spreadsheet yet: %1.\n\n"
                                "Quit anyway and give it up?")
                     .arg(QLatin1String(WaitReason::kEditingCell)));
        QTest::qWait(200);
        QVERIFY(form_->isVisible());

        recorder.answer = true;
        QTest::mouseClick(form_->ToolbarButton2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form_->isVisible(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(
            journalRows(*folder_),
            (QStringList{"received,1.11,2.22,3.33,0.04",
                         "not delivered: the program was quit,1.11,2.22,3.33,0.04"}),
            10000);
    }

    // The reading's document closed after its first value: the reading stops there, the
    // operator is told in a box and in the status, the journal keeps the same words, and
    // the next reading lands whole.
    void aReadingWhoseDocumentClosesStopsAndTheNextLands() {
        document_.states = {DocumentState::Closed};
        MessageBoxRecorder& recorder = *boxes_;
        InstrumentLine line;
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        line.send(kReading);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.boxes.size(), 1, 10000);
        const QString stopped = QStringLiteral(
            "The reading's document was closed after 1 of 4 values (1.11) had landed: the rest "
            "of the reading was not delivered");
        QCOMPARE(recorder.boxes[0].text, stopped + QLatin1Char('.'));
        QCOMPARE(form_->statusText(), stopped);

        line.send(kReading);
        QTRY_COMPARE_WITH_TIMEOUT(journalRows(*folder_).size(), 4, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(
            journalRows(*folder_),
            (QStringList{"received,1.11,2.22,3.33,0.04", stopped + ",1.11,2.22,3.33,0.04",
                         "received,1.11,2.22,3.33,0.04", "delivered,1.11,2.22,3.33,0.04"}),
            10000);
        QCOMPARE(document_.pins, 2);
    }

    // A TC-6DS value is written with the locale's decimal mark into the cell; the journal
    // keeps the point, as X-Rite values have it, so that every row reads alike.
    void theJournalKeepsTheLinesDecimalPointInACommaLocale() {
        QVERIFY2(std::setlocale(LC_ALL, "de_DE.UTF-8"),
                 "the locale de_DE.UTF-8 is missing: scripts/setup generates it");
        form_->ComboBoxModel->setCurrentIndex(kTc6dsDensity);
        InstrumentLine line;
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        line.send("532100");
        QTRY_COMPARE_WITH_TIMEOUT(journalRows(*folder_).size(), 2, 10000);
        QCOMPARE(countOf(calls_.list(), "ActiveCell#1 put Value=1,535"), std::ptrdiff_t(1));
        QTRY_COMPARE_WITH_TIMEOUT(journalRows(*folder_),
                                  (QStringList{"received,1.535", "delivered,1.535"}), 10000);
        QCOMPARE(boxes_->boxes.size(), 0);
    }

    // A screen reader reads the status bar's message, not a fixed label.
    void theStatusBarReadsAsItsMessage() {
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QAccessibleInterface* status = QAccessible::queryAccessibleInterface(form_->StatusBar);
        QVERIFY(status);
        QCOMPARE(status->text(QAccessible::Name), form_->statusText());
        QCOMPARE(status->text(QAccessible::Name).isEmpty(), false);
    }

private:
    std::unique_ptr<MessageBoxRecorder> boxes_;
    CallLog calls_;
    std::unique_ptr<RecordingInput> input_;
    RecordingDocument document_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<ReadingJournal> journal_;
    std::unique_ptr<TMainForm> form_;
};

QTEST_MAIN(ReadingOutcomeTest)
#include "ReadingOutcomeTest.moc"
