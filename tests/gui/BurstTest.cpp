// Readings that arrive faster than they can be delivered: every one is delivered once,
// in order, across the page resets, through the real serial component on a
// pseudo-terminal.
#include "InstrumentLine.h"
#include "InstrumentReadings.h"
#include "RecordedForm.h"
#include "app/MainForm.h"
#include "app/RadioGroup.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"

#include <QComboBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <random>
#include <thread>
#include <unistd.h>

using namespace kelvara;

namespace {

constexpr int kReadings = 25;

int beeps(const CallLog& calls) {
    return static_cast<int>(countOf(calls.list(), "beep"));
}

// An instrument sending more than a pseudo-terminal holds: the writes wait on a thread
// of their own until the program has read enough.
std::thread sendFromAnotherThread(int fd, const std::string& bytes) {
    return std::thread([fd, &bytes] {
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
            if (n <= 0)
                return;
            at += static_cast<std::size_t>(n);
        }
    });
}

// The longest the log has been while this lived, looked at every few milliseconds.
class LogLengthWatch {
public:
    explicit LogLengthWatch(const TMainForm& form) {
        QObject::connect(&timer_, &QTimer::timeout,
                         [this, &form] { longest = std::max(longest, form.Log().Length()); });
        timer_.start(5);
    }
    std::size_t longest = 0;

private:
    QTimer timer_;
};

// The cap, and one block of 80 bytes appended after it was applied.
constexpr std::size_t kLongestLog = 2000 + 80;

} // namespace

class BurstTest : public QObject {
    Q_OBJECT
private slots:
    void everyReadingIsDeliveredOnceAndInOrder_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("burst");
        // The Macbeth RD-914's readings have no cells: each is a beep alone.
        for (const auto& model : InstrumentModels()) {
            // TC-6DS data holds no line ends: readings that arrive within one tick share
            // a line, so they are sent one after the other.
            const bool burst = !model.closesItsLine;
            QTest::newRow(model.name.c_str()) << model.index << burst;
        }
    }

    void everyReadingIsDeliveredOnceAndInOrder() {
        QFETCH(int, model);
        QFETCH(bool, burst);
        CallLog calls;
        test::InstrumentLine line;
        auto form = test::makeRecordedForm(calls);
        form->ComboBoxModel->setCurrentIndex(model);
        form->RadioGroupColor->setItemIndex(kColorCmyk);
        QTest::mouseClick(form->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form->statusText(), QStringLiteral("Port Open..."));

        std::mt19937 random(static_cast<unsigned>(model));
        std::vector<std::string> expected;
        QByteArray all;
        for (int i = 0; i < kReadings; ++i) {
            const sim::Reading reading = sim::makeReading(InstrumentModels()[model], random);
            expected.insert(expected.end(), reading.cells.begin(), reading.cells.end());
            const QByteArray bytes(reading.bytes.data(), static_cast<int>(reading.bytes.size()));
            if (!burst) {
                line.send(bytes);
                QTRY_COMPARE_WITH_TIMEOUT(beeps(calls), i + 1, 10000);
            }
            all += bytes;
        }
        if (burst)
            line.send(all);
        QTRY_COMPARE_WITH_TIMEOUT(beeps(calls), kReadings, 30000);
        QTest::qWait(200); // nothing more comes
        QCOMPARE(beeps(calls), kReadings);
        QCOMPARE(cellValues(calls), expected);
        // Two pages of ten went by; the third holds the last five.
        QCOMPARE(form->Capture().ReadingsOnPage(), kReadings % 10);
    }

    // A thousand readings at once, far more than the log holds and faster than one a
    // tick: the receiver waits while the log is full of readings still to deliver, so
    // the instrument's writes wait too, and none is lost.
    void aThousandReadingsAtOnceAreAllDelivered() {
        constexpr int kMany = 1000;
        CallLog calls;
        test::InstrumentLine line;
        auto form = test::makeRecordedForm(calls);
        QTest::mouseClick(form->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form->statusText(), QStringLiteral("Port Open..."));

        std::mt19937 random(kMany);
        std::vector<std::string> expected;
        std::string all;
        for (int i = 0; i < kMany; ++i) {
            const sim::Reading reading =
                sim::makeReading(InstrumentModels()[kMacbethRd918], random);
            expected.insert(expected.end(), reading.cells.begin(), reading.cells.end());
            all += reading.bytes;
        }
        LogLengthWatch watch(*form);
        std::thread instrument = sendFromAnotherThread(line.master(), all);
        QTRY_COMPARE_WITH_TIMEOUT(beeps(calls), kMany, 240000);
        instrument.join();
        QCOMPARE(cellValues(calls), expected);
        QVERIFY2(watch.longest <= kLongestLog, std::to_string(watch.longest).c_str());
    }

    // Garbage, zero bytes and 100 KB without a line end: nothing breaks, and the log
    // keeps within its cap whether the model completes such lines (RD-918) or not (RD-914).
    void aLongLineOfGarbageKeepsTheLogWithinItsCap_data() {
        QTest::addColumn<int>("model");
        for (int model : {kMacbethRd918, kMacbethRd914})
            QTest::newRow(InstrumentModels()[model].name.c_str()) << model;
    }

    void aLongLineOfGarbageKeepsTheLogWithinItsCap() {
        QFETCH(int, model);
        CallLog calls;
        test::InstrumentLine line;
        auto form = test::makeRecordedForm(calls);
        form->ComboBoxModel->setCurrentIndex(model);
        QTest::mouseClick(form->ToolbarButtonStart, Qt::LeftButton);
        std::mt19937 random(static_cast<unsigned>(model));
        std::string garbage(100 * 1024, '\0');
        for (char& c : garbage) {
            c = static_cast<char>(random() % 256);
            if (c == '\r')
                c = '\0'; // no CR LF anywhere
        }
        LogLengthWatch watch(*form);
        std::thread instrument = sendFromAnotherThread(line.master(), garbage);
        // The last bytes reach the log once the writer is through.
        const std::string tail = garbage.substr(garbage.size() - 64);
        QTRY_VERIFY_WITH_TIMEOUT(form->Log().Text().find(tail) != std::string::npos, 120000);
        instrument.join();
        QVERIFY2(watch.longest <= kLongestLog, std::to_string(watch.longest).c_str());
        QVERIFY(form->ComThread1.ReadThread()->Running());
    }
};

QTEST_MAIN(BurstTest)
#include "BurstTest.moc"
