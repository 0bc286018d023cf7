// The tick rests while there is nothing to do. What gives it work wakes it at once: a
// reading never waits for a resting tick. Each case makes the resting tick an hour long,
// so a wake that does not happen fails the case instead of only slowing it.
#include "InstrumentLine.h"
#include "RecordedForm.h"
#include "RecordingBackends.h"
#include "app/MainForm.h"
#include "app/RadioGroup.h"
#include "capture/ReadingCodes.h"

#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace kelvara;
using kelvara::test::InstrumentLine;

namespace {

constexpr int kAnHour = 3600 * 1000;
const char kFirstValue[] = "ActiveCell#1 put Value= 1.45";

} // namespace

class RestingTickTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(kelvara::test::showRecordedForm(form_, calls_));
        line_ = std::make_unique<InstrumentLine>();
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        kelvara::test::settle(*form_);
    }
    void cleanup() {
        calls_.release();
        form_.reset();
        line_.reset();
        calls_.reset();
    }

    // An idle tick rests. (Whether the tick ran short before cannot be asked: on a loaded
    // machine a tick may have found nothing and rested already.)
    void anIdleTickRests() {
        form_->Timing();
        QCOMPARE(form_->Timer->interval(), 1000);
        QVERIFY(form_->Timer->isActive());
    }

    // A reading that arrives while the tick rests lands without waiting for it.
    void aReceivedReadingWakesTheTick() {
        restForAnHour();
        line_->send(QByteArray("D   1.45\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(countOf(calls_.list(), "beep"), std::ptrdiff_t(1), 10000);
        QCOMPARE(cellValues(calls_), std::vector<std::string>{" 1.45"});
    }

    // A second reading, complete while the first's call holds, goes as soon as the first
    // has ended, though the tick rested while the first was on its way.
    void theEndOfAReadingWakesTheTickForTheNext() {
        calls_.holdAt(kFirstValue);
        line_->send(QByteArray("D   1.45\r\nD   1.50\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(calls_.isHolding(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(form_->Log().Line(2), std::string("D   1.50"), 10000);
        restForAnHour();

        calls_.release();
        QTRY_COMPARE_WITH_TIMEOUT(countOf(calls_.list(), "beep"), std::ptrdiff_t(2), 10000);
        QCOMPARE(cellValues(calls_), (std::vector<std::string>{" 1.45", " 1.50"}));
    }

    // The Enter Key choice made while a reading waits for the spreadsheet decides its line
    // end, though no tick and no byte comes between the choice and the key.
    void theEnterKeyChoiceOfTheMomentEndsTheLine() {
        calls_.holdAt(kFirstValue);
        line_->send(QByteArray("D   1.45\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(calls_.isHolding(), 10000);
        restForAnHour();

        QTest::mouseClick(form_->KeySelect->button(kLineEndTab), Qt::LeftButton);
        calls_.release();
        QTRY_COMPARE_WITH_TIMEOUT(countOf(calls_.list(), "beep"), std::ptrdiff_t(1), 10000);
        QCOMPARE(countOf(calls_.list(), "key Tab"), std::ptrdiff_t(1));
        QCOMPARE(countOf(calls_.list(), "key Return"), std::ptrdiff_t(0));
    }

private:
    // The tick, idle, rests; then its rest is made an hour long.
    void restForAnHour() {
        form_->Timing();
        QCOMPARE(form_->Timer->interval(), 1000);
        form_->Timer->setInterval(kAnHour);
    }

    CallLog calls_;
    std::unique_ptr<InstrumentLine> line_;
    std::unique_ptr<TMainForm> form_;
};

QTEST_MAIN(RestingTickTest)
#include "RestingTickTest.moc"
