// Readings that arrive faster than they can be delivered: every one is delivered once,
// in order, across the page resets, through the real serial component on a
// pseudo-terminal.
#include "InstrumentLine.h"
#include "InstrumentReadings.h"
#include "RecordedForm.h"
#include "app/MainForm.h"
#include "app/RadioGroup.h"

#include <QComboBox>
#include <QToolButton>
#include <QtTest>

#include <random>

using namespace kelvara;

namespace {

constexpr int kReadings = 25;
constexpr int kColorCmyk = 5;

// The values written into cells, in order.
std::vector<std::string> cellValues(const CallLog& calls) {
    const std::string put = " put Value=";
    std::vector<std::string> values;
    for (const std::string& call : calls.calls) {
        if (const auto at = call.find(put); at != std::string::npos)
            values.push_back(call.substr(at + put.size()));
    }
    return values;
}

int beeps(const CallLog& calls) {
    return static_cast<int>(std::count(calls.calls.begin(), calls.calls.end(), "beep"));
}

} // namespace

class BurstTest : public QObject {
    Q_OBJECT
private slots:
    void everyReadingIsDeliveredOnceAndInOrder_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("burst");
        for (const auto& model : sim::instrumentModels()) {
            if (model.index == 5)
                continue; // the Macbeth RD-914 delivers nothing
            // TC-6DS data holds no line ends: readings that arrive within one tick share
            // a line, so they are sent one after the other.
            const bool burst = model.index != 7 && model.index != 8;
            QTest::newRow(model.name) << model.index << burst;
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
            const sim::Reading reading = sim::makeReading(sim::instrumentModels()[model], random);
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
};

QTEST_MAIN(BurstTest)
#include "BurstTest.moc"
