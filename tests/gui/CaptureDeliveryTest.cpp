// The window's road from a received reading to the spreadsheet: the log, the timer,
// the field table and delivery, with the spreadsheet and keys recorded.
#include "InstrumentLine.h"
#include "MessageBoxRecorder.h"
#include "RecordedForm.h"
#include "app/LogView.h"
#include "app/MainForm.h"
#include "delivery/OleError.h"

#include <QComboBox>
#include <QToolButton>
#include <QtTest>

#include <algorithm>

using namespace kelvara;
using kelvara::test::InstrumentLine;
using kelvara::test::MessageBoxRecorder;

namespace {

using Calls = std::vector<std::string>;

QString joined(const Calls& calls) {
    QStringList texts;
    for (const std::string& call : calls)
        texts << QString::fromStdString(call);
    return texts.join(QStringLiteral(" | "));
}

bool contains(const Calls& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

} // namespace

class CaptureDeliveryTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(kelvara::test::showRecordedForm(form_, calls_)); }
    void cleanup() {
        form_.reset();
        calls_.reset();
    }

    void aReadingFromTheLineLandsInTheActiveCell() {
        InstrumentLine line;
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form_->statusText(), QStringLiteral("Port Open..."));
        kelvara::test::settle(*form_);
        calls_.clear();

        line.send(QByteArray("D   1.45\r\n")); // a Macbeth RD-918, the model selected at start
        QTRY_VERIFY_WITH_TIMEOUT(contains(calls_.list(), "beep"), 10000);
        const Calls expected = {"app#1 put Visible=True", "app#1 get ActiveCell",
                                "ActiveCell#1 put Value= 1.45", "key Return", "beep"};
        QCOMPARE(calls_.list(), expected);
        QCOMPARE(form_->Capture().LastLine(), std::string("D   1.45"));
        QCOMPARE(form_->Capture().LineIndex(), 2);
    }

    void startBeforeExcelOpensThePortAndShowsTheError() {
        CallLog calls;
        TMainForm::DeliveryBackEnds backEnds{std::make_unique<RecordingServer>(calls),
                                             std::make_unique<RecordingWindowSystem>(calls),
                                             hurriedClock()};
        InstrumentLine line;
        MessageBoxRecorder recorder;
        TMainForm form(std::move(backEnds));
        QTest::mouseClick(form.ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form.statusText(), QStringLiteral("Port Open..."));
        QVERIFY(form.ComThread1.HasReceiveThread());
        QVERIFY(!form.ToolbarButtonStart->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(recorder.boxes.size(), 1, 10000);
        QCOMPARE(recorder.boxes[0].caption, QStringLiteral("Kelvara.exe"));
        QVERIFY(form.Automation().Workbook().isEmpty());
        QVERIFY(calls.list().empty());
    }

    // Both readings are taken at once; in the spreadsheet the first waits at its failed
    // step and the next waits behind it. The beep sounds once a reading is in.
    void aFailingReadingIsShownOnceAndDeliveredWhenTheSpreadsheetIsBack() {
        InstrumentLine line;
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        MessageBoxRecorder recorder;
        kelvara::test::settle(*form_);
        calls_.clear();
        calls_.fail("app#1 put Visible=True", ResultCode::kException);
        line.send(QByteArray("D   1.45\r\nD   1.50\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.boxes.size(), 1, 10000);
        QTest::qWait(300); // the failed step is tried again meanwhile
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(form_->Capture().LineIndex(), 3);
        QVERIFY(!contains(calls_.list(), "beep"));

        calls_.clearFailures();
        QTRY_COMPARE_WITH_TIMEOUT(countOf(calls_.list(), "beep"), std::ptrdiff_t(2), 10000);
        const Calls expected = {"app#1 put Visible=True",
                                "app#1 get ActiveCell",
                                "ActiveCell#1 put Value= 1.45",
                                "key Return",
                                "beep",
                                "app#1 put Visible=True",
                                "app#1 get ActiveCell",
                                "ActiveCell#2 put Value= 1.50",
                                "key Return",
                                "beep"};
        QCOMPARE(joined(calls_.list()), joined(expected));
    }

    // Quit while a reading is on its way (its key waits its pause on a clock that stands
    // still): the window stays until the reading is in.
    void quitFinishesTheReadingOnItsWayFirst() {
        CallLog calls;
        ManualClock clock;
        TMainForm::DeliveryBackEnds backEnds{std::make_unique<RecordingServer>(calls),
                                             std::make_unique<RecordingWindowSystem>(calls),
                                             clock.clock()};
        InstrumentLine line;
        TMainForm form(std::move(backEnds));
        form.StartExcel();
        form.show();
        QTest::mouseClick(form.ToolbarButtonStart, Qt::LeftButton);
        line.send(QByteArray("D   1.45\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(contains(calls.list(), "ActiveCell#1 put Value= 1.45"), 10000);

        QTest::mouseClick(form.ToolbarButton2, Qt::LeftButton);
        QTest::qWait(200);
        QVERIFY(form.isVisible());
        QVERIFY(!contains(calls.list(), "key Return"));

        clock.advance(std::chrono::seconds(1));
        QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 10000);
        QVERIFY(contains(calls.list(), "key Return"));
        QVERIFY(contains(calls.list(), "beep"));
    }

    void resetStartsANewPage() {
        InstrumentLine line;
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        line.send(QByteArray("D   1.4")); // half a reading
        QTRY_VERIFY_WITH_TIMEOUT(form_->Log().Line(1) == "D   1.4", 10000);
        QTest::mouseClick(form_->ToolbarButtonReset, Qt::LeftButton);
        QCOMPARE(form_->Log().Text(), std::string("Resetting...\r\n"));
        QCOMPARE(form_->Memo1->toPlainText(), QStringLiteral("Resetting...\n"));
        QCOMPARE(form_->Capture().LineIndex(), 1);
    }

private:
    // A test's line hangs up when the test ends, and the window may still report that
    // while it closes: such a box is recorded here instead of waiting for an operator.
    kelvara::test::MessageBoxRecorder closingBoxes_;
    CallLog calls_;
    std::unique_ptr<TMainForm> form_;
};

QTEST_MAIN(CaptureDeliveryTest)
#include "CaptureDeliveryTest.moc"
