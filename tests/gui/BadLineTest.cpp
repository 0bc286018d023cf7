// Lines that are no reading, through the real serial component on a pseudo-terminal: a
// line that ends too short, the fragment a pulled cable leaves, and the readings of the
// Macbeth RD-914, which have no cells. None of them holds up the readings after it, and
// the journal keeps each one.
#include "InstrumentLine.h"
#include "JournalRows.h"
#include "MessageBoxRecorder.h"
#include "RecordedForm.h"
#include "app/MainForm.h"
#include "capture/InstrumentModels.h"
#include "journal/ReadingJournal.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace kelvara;
using kelvara::test::InstrumentLine;
using kelvara::test::journalRows;
using kelvara::test::MessageBoxRecorder;

namespace {

const QByteArray kFirstReading = "V0.04 C1.11 M2.22 Y3.33 \r\n";
const QByteArray kSecondReading = "V0.05 C1.12 M2.23 Y3.34 \r\n";

// What reached the spreadsheet, one entry a value, key or beep: "1.11", "Right", "beep".
QStringList cellsAndKeys(const CallLog& calls) {
    const std::string put = " put Value=";
    QStringList entries;
    for (const std::string& call : calls.list()) {
        if (const auto at = call.find(put); at != std::string::npos)
            entries << QString::fromStdString(call.substr(at + put.size()));
        else if (call.rfind("key ", 0) == 0)
            entries << QString::fromStdString(call.substr(4));
        else if (call == "beep")
            entries << QStringLiteral("beep");
    }
    return entries;
}

// An X-Rite All reading in its row: C, M, Y, then the visual density, and back.
QStringList xRiteAllRow(const QString& c, const QString& m, const QString& y, const QString& v) {
    return {c,
            QStringLiteral("Right"),
            m,
            QStringLiteral("Right"),
            y,
            QStringLiteral("Right"),
            v,
            QStringLiteral("Return"),
            QStringLiteral("Left"),
            QStringLiteral("Left"),
            QStringLiteral("Left"),
            QStringLiteral("beep")};
}

int beeps(const CallLog& calls) {
    return static_cast<int>(countOf(calls.list(), "beep"));
}

} // namespace

class BadLineTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        journal_ = std::make_unique<ReadingJournal>(folder_->path().toStdString());
        form_ = test::makeRecordedForm(calls_);
        form_->setJournal(journal_.get());
    }
    void cleanup() {
        form_.reset();
        journal_.reset();
        folder_.reset();
        calls_.reset();
    }

    // A line one character short, ended: the watch never waits on it, and both readings
    // after it land, each in its own row.
    void theReadingsAfterAShortLineLand() {
        InstrumentLine line;
        form_->ComboBoxModel->setCurrentIndex(kXRiteAll);
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form_->statusText(), QStringLiteral("Port Open..."));

        line.send("V1.1 C2.2 M3.3 Y4.4 \r\n");
        QTRY_COMPARE_WITH_TIMEOUT(
            form_->statusText(), QStringLiteral("Skipped a line too short for X-Rite All."), 10000);
        line.send(kFirstReading + kSecondReading);
        QTRY_COMPARE_WITH_TIMEOUT(beeps(calls_), 2, 10000);

        // Said once: with the next reading the status shows the port's state again.
        QCOMPARE(form_->statusText(), QStringLiteral("Port Open..."));
        QCOMPARE(cellsAndKeys(calls_), xRiteAllRow("1.11", "2.22", "3.33", "0.04") +
                                           xRiteAllRow("1.12", "2.23", "3.34", "0.05"));
        QTRY_COMPARE_WITH_TIMEOUT(journalRows(*folder_),
                                  (QStringList{
                                      "skipped: too short for X-Rite All,V1.1 C2.2 M3.3 Y4.4",
                                      "received,1.11,2.22,3.33,0.04",
                                      "received,1.12,2.23,3.34,0.05",
                                      "delivered,1.11,2.22,3.33,0.04",
                                      "delivered,1.12,2.23,3.34,0.05",
                                  }),
                                  10000);
        QCOMPARE(form_->Capture().ReadingsOnPage(), 2);
    }

    // Half a reading, then the cable is pulled: the half stays a line of its own, and the
    // reading sent after Stop and Start lands whole.
    void theFragmentAPulledCableLeavesIsNoPartOfTheNextReading() {
        auto line = std::make_unique<InstrumentLine>();
        form_->ComboBoxModel->setCurrentIndex(kXRiteAll);
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        line->send("V4.11 C1.");
        QTRY_COMPARE_WITH_TIMEOUT(form_->Log().Line(1), std::string("V4.11 C1."), 10000);

        MessageBoxRecorder recorder;
        line->hangUp();
        QTRY_COMPARE_WITH_TIMEOUT(recorder.boxes.size(), 1, 10000);
        QCOMPARE(recorder.boxes[0].text, QStringLiteral("Read Error: 5."));
        QTest::mouseClick(form_->ToolbarButtonStop, Qt::LeftButton);
        line.reset();
        line = std::make_unique<InstrumentLine>();
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form_->statusText(), QStringLiteral("Port Open..."));
        line->send(kFirstReading);
        QTRY_COMPARE_WITH_TIMEOUT(beeps(calls_), 1, 10000);
        QTest::qWait(200); // nothing more comes

        QCOMPARE(cellsAndKeys(calls_), xRiteAllRow("1.11", "2.22", "3.33", "0.04"));
        QTRY_COMPARE_WITH_TIMEOUT(journalRows(*folder_),
                                  (QStringList{
                                      "skipped: too short for X-Rite All,V4.11 C1.",
                                      "received,1.11,2.22,3.33,0.04",
                                      "delivered,1.11,2.22,3.33,0.04",
                                  }),
                                  10000);
    }

    // The Macbeth RD-914's readings go to the journal alone, which the operator hears once;
    // the next model's reading is not held up by them.
    void rd914ReadingsAreJournalledAndHoldNothingUp() {
        InstrumentLine line;
        form_->ComboBoxModel->setCurrentIndex(kMacbethRd914);
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        line.send("D 1.45\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(beeps(calls_), 1, 10000);
        QCOMPARE(
            form_->statusText(),
            QStringLiteral("Macbeth RD-914: readings go to the journal, not to the spreadsheet."));

        QTest::mouseClick(form_->ToolbarButtonStop, Qt::LeftButton);
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        line.send("D 1.50\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(beeps(calls_), 2, 10000);
        QCOMPARE(form_->statusText(), QStringLiteral("Port Open...")); // told once

        form_->ComboBoxModel->setCurrentIndex(kMacbethRd918);
        line.send("D   1.60\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(beeps(calls_), 3, 10000);
        QCOMPARE(cellsAndKeys(calls_), (QStringList{"beep", "beep", " 1.60", "Return", "beep"}));
        QTRY_COMPARE_WITH_TIMEOUT(journalRows(*folder_),
                                  (QStringList{
                                      "not delivered: no positions for Macbeth RD-914,D 1.45",
                                      "not delivered: no positions for Macbeth RD-914,D 1.50",
                                      "received,1.60",
                                      "delivered,1.60",
                                  }),
                                  10000);
        QCOMPARE(form_->Capture().ReadingsOnPage(), 3);
    }

private:
    // A test's line hangs up when the test ends, and the window may still report that
    // while it closes: such a box is recorded here instead of waiting for an operator.
    MessageBoxRecorder closingBoxes_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<ReadingJournal> journal_;
    CallLog calls_;
    std::unique_ptr<TMainForm> form_;
};

QTEST_MAIN(BadLineTest)
#include "BadLineTest.moc"
