// A spreadsheet that takes its time over a call (a long recalculation, an autosave, a
// machine that swaps): the window goes on receiving, ticking and taking clicks meanwhile,
// and the readings still land once each, in order. Through the real serial component on a
// pseudo-terminal, with a recorded spreadsheet whose value call waits until released.
#include "InstrumentLine.h"
#include "JournalRows.h"
#include "MessageBoxRecorder.h"
#include "RecordedForm.h"
#include "RecordingBackends.h"
#include "app/MainForm.h"
#include "journal/ReadingJournal.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace kelvara;
using kelvara::test::InstrumentLine;
using kelvara::test::journalRows;

namespace {

const char kFirstValue[] = "ActiveCell#1 put Value= 1.45";

} // namespace

class SlowSpreadsheetTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        journal_ = std::make_unique<ReadingJournal>(folder_->path().toStdString());
        QVERIFY(kelvara::test::showRecordedForm(form_, calls_));
        form_->setJournal(journal_.get());
        line_ = std::make_unique<InstrumentLine>();
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        kelvara::test::settle(*form_);
        calls_.holdAt(kFirstValue);
        line_->send(QByteArray("D   1.45\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(calls_.isHolding(), 10000);
    }
    void cleanup() {
        calls_.release();
        form_.reset();
        line_.reset();
        journal_.reset();
        folder_.reset();
        calls_.reset();
    }

    // While the first value's call waits, the window takes the next reading, which the
    // journal has at once, and its tick runs; once the call returns, both readings land
    // in order.
    void theWindowGoesOnWhileACallWaits() {
        line_->send(QByteArray("D   1.50\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(form_->Log().Line(2), std::string("D   1.50"), 10000);
        QVERIFY(form_->Timer->isActive());
        QVERIFY(cellValues(calls_).empty());
        QTRY_COMPARE_WITH_TIMEOUT(journalRows(*folder_),
                                  (QStringList{"received,1.45", "received,1.50"}), 10000);

        calls_.release();
        QTRY_COMPARE_WITH_TIMEOUT(countOf(calls_.list(), "beep"), std::ptrdiff_t(2), 10000);
        QCOMPARE(cellValues(calls_), (std::vector<std::string>{" 1.45", " 1.50"}));
        QTRY_COMPARE_WITH_TIMEOUT(
            journalRows(*folder_),
            (QStringList{"received,1.45", "received,1.50", "delivered,1.45", "delivered,1.50"}),
            10000);
    }

    // Reset while the value's call waits: the reading is given up once the call returns,
    // saying the value that landed, and its key never goes.
    void resetGivesUpTheReadingWhoseCallWaits() {
        QTest::mouseClick(form_->ToolbarButtonReset, Qt::LeftButton);
        QCOMPARE(form_->Log().Text(), std::string("Resetting...\r\n"));

        calls_.release();
        QTRY_COMPARE_WITH_TIMEOUT(form_->statusText(),
                                  QStringLiteral("Reading given up after 1 of 1 value (1.45): the "
                                                 "cursor is still on the cell of its "
                                                 "last value."),
                                  10000);
        QCOMPARE(cellValues(calls_), std::vector<std::string>{" 1.45"});
        QCOMPARE(countOf(calls_.list(), "key Return"), std::ptrdiff_t(0));
        QTRY_COMPARE_WITH_TIMEOUT(
            journalRows(*folder_),
            (QStringList{"received,1.45", "discarded after 1 of 1 value (1.45),1.45"}), 10000);
    }

    // Quit while the value's call waits: the window stays, answering, until the reading is
    // in; every row given to the journal is on the disk once the window has gone.
    void quitWaitsForTheReadingAndDrainsTheJournal() {
        QTest::mouseClick(form_->ToolbarButton2, Qt::LeftButton);
        QTest::qWait(200);
        QVERIFY(form_->isVisible());

        calls_.release();
        QTRY_VERIFY_WITH_TIMEOUT(!form_->isVisible(), 10000);
        form_.reset();
        QCOMPARE(journalRows(*folder_), (QStringList{"received,1.45", "delivered,1.45"}));
        QCOMPARE(countOf(calls_.list(), "beep"), std::ptrdiff_t(1));
    }

private:
    kelvara::test::MessageBoxRecorder closingBoxes_;
    CallLog calls_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<ReadingJournal> journal_;
    std::unique_ptr<InstrumentLine> line_;
    std::unique_ptr<TMainForm> form_;
};

QTEST_MAIN(SlowSpreadsheetTest)
#include "SlowSpreadsheetTest.moc"
