// Start, Stop, the Com Port choice and the log, against a missing device and a real
// pseudo-terminal on COM1.
#include "InstrumentLine.h"
#include "MessageBoxRecorder.h"
#include "RecordedForm.h"
#include "app/LogView.h"
#include "app/MainForm.h"
#include "app/RadioGroup.h"

#include <QComboBox>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include <cstdlib>

using namespace kelvara;
using kelvara::test::InstrumentLine;
using kelvara::test::MessageBoxRecorder;

namespace {

const QString kBannerLine =
    QStringLiteral("Kelvara V." KELVARA_VERSION " by " KELVARA_CREDIT ", " KELVARA_CONTACT);

// The enabled states that Start and Stop change, in one comparable list:
// Start, Stop, Com Port group, baud rate, data bits, stop bits, parity.
QList<bool> portControls(const TMainForm& form) {
    return {form.ToolbarButtonStart->isEnabled(), form.ToolbarButtonStop->isEnabled(),
            form.RadioGroupComport->isEnabled(),  form.ComboBoxBaudRate->isEnabled(),
            form.ComboBoxDataBits->isEnabled(),   form.ComboBoxStopBits->isEnabled(),
            form.ComboBoxParity->isEnabled()};
}

const QList<bool> kClosed = {true, false, true, true, true, true, true};
const QList<bool> kOpen = {false, true, false, false, false, false, false};

// The controls that Start and Stop leave alone, as they were after Excel was launched.
void verifyUntouchedControls(const TMainForm& form) {
    QVERIFY(!form.ToolbarButtonExcel->isEnabled());
    QVERIFY(form.ToolbarButtonReset->isEnabled());
    QVERIFY(form.ToolbarButton2->isEnabled());
    QVERIFY(form.ComboBoxModel->isEnabled());
    QVERIFY(form.KeySelect->isEnabled());
    QVERIFY(!form.RadioGroupColor->isEnabled());
    QCOMPARE(form.ComboBoxCrLf->currentIndex(), 1);
}

} // namespace

class PortCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(kelvara::test::showRecordedForm(form_, calls_)); }
    void cleanup() {
        form_.reset();
        qunsetenv("KELVARA_COM1");
        qunsetenv("KELVARA_COM2");
    }

    void startOnAMissingDeviceShowsPortErrorAndChangesNoControl() {
        qputenv("KELVARA_COM1", "/nonexistent/device");
        MessageBoxRecorder recorder;
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form_->statusText(), QStringLiteral("Port Error..."));
        QCOMPARE(portControls(*form_), kClosed);
        verifyUntouchedControls(*form_);
        QCOMPARE(form_->ComThread1.Port(), 1u);
        QVERIFY(!form_->ComThread1.HasReceiveThread());
        QVERIFY(recorder.boxes.isEmpty());
    }

    void startOpensTheChosenPortAndStopClosesIt() {
        InstrumentLine line;
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form_->statusText(), QStringLiteral("Port Open..."));
        QCOMPARE(portControls(*form_), kOpen);
        QCOMPARE(form_->ComThread1.Port(), 1u);
        QVERIFY(form_->ComThread1.HasReceiveThread());
        verifyUntouchedControls(*form_);

        QTest::mouseClick(form_->ToolbarButtonStop, Qt::LeftButton);
        QCOMPARE(portControls(*form_), kClosed);
        QVERIFY(!form_->ComThread1.HasReceiveThread());
        QCOMPARE(form_->statusText(), QStringLiteral("Port Closed."));

        // The closed port can be opened again.
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form_->statusText(), QStringLiteral("Port Open..."));
        QCOMPARE(portControls(*form_), kOpen);
    }

    void clicksOnDisabledControlsDoNothingWhileOpen() {
        InstrumentLine line;
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(portControls(*form_), kOpen);
        QTest::mouseClick(form_->RadioGroupComport->button(1), Qt::LeftButton);
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form_->RadioGroupComport->itemIndex(), 0);
        QCOMPARE(form_->ComThread1.Port(), 1u);
        QVERIFY(form_->ComThread1.HasReceiveThread());
    }

    void comPortChoiceSetsThePortAtOnce() {
        QTest::mouseClick(form_->RadioGroupComport->button(1), Qt::LeftButton);
        QCOMPARE(form_->ComThread1.Port(), 2u);
        QTest::mouseClick(form_->RadioGroupComport->button(0), Qt::LeftButton);
        QCOMPARE(form_->ComThread1.Port(), 1u);
    }

    // COM2 is not mapped to the pseudo-terminal, so "Com 2" must fail where "Com 1" opens.
    void startUsesTheComPortGroupNotTheStoredPort() {
        InstrumentLine line;
        qputenv("KELVARA_COM2", "/nonexistent/device");
        form_->RadioGroupComport->button(1)->click();
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form_->statusText(), QStringLiteral("Port Error..."));
        QCOMPARE(form_->ComThread1.Port(), 2u);

        form_->RadioGroupComport->button(0)->click();
        form_->ComThread1.SetPort(2); // overridden by the group at Start
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form_->statusText(), QStringLiteral("Port Open..."));
        QCOMPARE(form_->ComThread1.Port(), 1u);
    }

    void receivedBytesAppearInTheLog() {
        InstrumentLine line;
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form_->statusText(), QStringLiteral("Port Open..."));
        line.send("D 1.23\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(form_->Log().Text().find("D 1.23\r\n") != std::string::npos,
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(form_->Memo1->toPlainText(),
                                  kBannerLine + QStringLiteral("\nD 1.23\n"), 10000);
    }

    // A lone CR or LF, and a zero byte, do not break the line in the log or in its view.
    void loneLineEndsAndZeroBytesStayInTheirLine() {
        InstrumentLine line;
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        const std::size_t before = form_->Log().Length();
        line.send(QByteArray("a\rb\nc\0d", 7));
        QTRY_COMPARE_WITH_TIMEOUT(form_->Log().Length(), before + 7, 10000);
        QCOMPARE(form_->Log().Line(1), std::string("a\rb\nc\0d", 7));
        const QStringList shown = form_->Memo1->toPlainText().split(u'\n');
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1], QStringLiteral("a\u240db\u240ac\u2400d"));
    }

    // The cable pulled while the port is open: the read error reaches the operator once,
    // and Stop, then Start on a line that is back, works.
    void aLineThatHangsUpIsReportedOnceAndTheWindowGoesOn() {
        auto line = std::make_unique<InstrumentLine>();
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form_->statusText(), QStringLiteral("Port Open..."));
        MessageBoxRecorder recorder;
        line->hangUp();
        QTRY_COMPARE_WITH_TIMEOUT(recorder.boxes.size(), 1, 10000);
        QCOMPARE(recorder.boxes[0].text, QStringLiteral("Read Error: 5."));
        QCOMPARE(recorder.boxes[0].caption, QStringLiteral("Kelvara.exe"));
        QTest::qWait(300);
        QCOMPARE(recorder.boxes.size(), 1);

        QTest::mouseClick(form_->ToolbarButtonStop, Qt::LeftButton);
        QCOMPARE(portControls(*form_), kClosed);
        line.reset(); // its end of the cable goes before the new one comes
        line = std::make_unique<InstrumentLine>();
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(portControls(*form_), kOpen);
        line->send("D 1.23\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(form_->Log().Text().find("D 1.23\r\n") != std::string::npos,
                                 10000);
    }

    // Many Start and Stop cycles leave nothing behind: each one opens and releases the
    // port whole (a sanitizer build also checks that nothing leaks).
    void manyStartAndStopCyclesReleaseThePortEachTime() {
        InstrumentLine line;
        for (int cycle = 0; cycle < 500; ++cycle) {
            QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
            QVERIFY2(form_->ComThread1.HasReceiveThread(), std::to_string(cycle).c_str());
            QTest::mouseClick(form_->ToolbarButtonStop, Qt::LeftButton);
            QVERIFY2(!form_->ComThread1.HasReceiveThread(), std::to_string(cycle).c_str());
        }
        QCOMPARE(portControls(*form_), kClosed);
        line.send("D 1.23\r\n"); // and the port still works
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form_->Log().Text().find("D 1.23\r\n") != std::string::npos,
                                 10000);
    }

    // Closing the window with the port open closes the port: the device, opened
    // exclusively, can be opened again once the window has gone.
    void quitWithThePortOpenClosesThePort() {
        InstrumentLine line;
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form_->statusText(), QStringLiteral("Port Open..."));
        QtMainThreadHost host;
        TComThread other(host);
        other.ComInit();
        QVERIFY(!other.PortOpen()); // in use by the window

        QTest::mouseClick(form_->ToolbarButton2, Qt::LeftButton);
        QTRY_VERIFY(!form_->isVisible());
        other.ComInit();
        QVERIFY2(other.PortOpen(), other.LastError().c_str());
        other.ComClose();
        form_.reset();
        other.ComInit();
        QVERIFY2(other.PortOpen(), other.LastError().c_str());
        other.ComClose();
    }

private:
    // A test's line hangs up when the test ends, and the window may still report that
    // while it closes: such a box is recorded here instead of waiting for an operator.
    kelvara::test::MessageBoxRecorder closingBoxes_;
    CallLog calls_;
    std::unique_ptr<TMainForm> form_;
};

QTEST_MAIN(PortCommandsTest)
#include "PortCommandsTest.moc"
