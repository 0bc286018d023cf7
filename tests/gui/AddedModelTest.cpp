// A model added to the table before the window is made, as a test adds one, with nothing
// else changed: the window lists it after the built-in ones, picking it shows its line
// settings and its Color group, and its readings, as the simulator plays them on a
// pseudo-terminal, land in the cells with their keys.
#include "InstrumentLine.h"
#include "InstrumentReadings.h"
#include "RecordedForm.h"
#include "app/MainForm.h"
#include "app/RadioGroup.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QToolButton>
#include <QtTest>

#include <random>

using namespace kelvara;

namespace {

// Takes the n-th number found on the line, counted from 1, as the value of the channel; the keys
// are the moves sent after that value.
FieldValue number(int n, const char* channel, std::vector<int> keys) {
    return {{FieldRule::NthNumber, 0, 0, n}, channel, std::nullopt, std::move(keys)};
}

// A spectrophotometer at 9600 baud with odd parity: "L* 52.31 a* -3.10 b* 12.77" CR LF.
InstrumentModel spectro() {
    InstrumentModel model;
    model.name = "Test Spectro";
    model.completion = {CompletionRule::LineEnd, 0};
    model.line = {9600, 7, 2, LineParity::Odd};
    // One layout of three values. Starting in column A, the two moves right put a* in B and b* in
    // C; the line end then goes down a row, and two moves left bring the cursor back to A for the
    // next reading.
    model.layouts = {{number(1, "L*", {kMoveRight}), number(2, "a*", {kMoveRight}),
                      number(3, "b*", {kMoveLineEnd, kMoveLeft, kMoveLeft})}};
    model.colourGroup = ColourGroupOnPick::DirectAndDisable;
    // Each brace pair holds a channel name and a sample value. The closing CR LF is needed because
    // this model's completion rule is the line end.
    model.sample = {SampleLine::Template, "L* {L*:52.31} a* {a*:-3.10} b* {b*:12.77}\r\n"};
    return model;
}

// Picks the entry `text` with the mouse from the list's drop-down.
void pick(QComboBox* list, const QString& text) {
    // An entry that is not found gives -1. QVERIFY2 then returns from this helper only, so the
    // calling test runs on, already marked as failed.
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->showPopup();
    QAbstractItemView* view = list->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex entry = view->model()->index(index, 0);
    // Scrolled into view first, because the rectangle of an entry outside the visible part would
    // put the click beside the list.
    view->scrollTo(entry);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry).center());
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(list->currentText(), text);
}

QStringList itemsOf(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

} // namespace

class AddedModelTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, and both tests use the index it keeps.
    void initTestCase() { index_ = AddInstrumentModel(spectro()); }
    void cleanupTestCase() { RemoveAddedInstrumentModels(); }

    void theListShowsItAfterTheBuiltInOnes() {
        TMainForm form;
        const QStringList items = itemsOf(form.ComboBoxModel);
        QCOMPARE(items.size(), static_cast<int>(BuiltInModelCount()) + 1);
        QCOMPARE(items.at(index_), QStringLiteral("Test Spectro"));
        QCOMPARE(items.at(kMacbethRd918), QStringLiteral("Macbeth RD-918"));
    }

    void pickedItShowsItsLineAndItsReadingsLandWithTheirKeys() {
        CallLog calls;
        test::InstrumentLine line;
        auto form = test::makeRecordedForm(calls);
        QVERIFY(test::showExposed(*form));
        // The group is enabled and set to K beforehand, so that finding it disabled and on Direct
        // afterwards can only come from picking the model.
        form->RadioGroupColor->setEnabled(true);
        form->RadioGroupColor->setItemIndex(kColorK);
        pick(form->ComboBoxModel, QStringLiteral("Test Spectro"));
        QCOMPARE(form->ModelIndex(), index_);
        QCOMPARE(form->ComboBoxBaudRate->currentText(), QStringLiteral("9600"));
        QCOMPARE(form->ComboBoxDataBits->currentText(), QStringLiteral("7"));
        QCOMPARE(form->ComboBoxStopBits->currentText(), QStringLiteral("2"));
        QCOMPARE(form->ComboBoxParity->currentText(), QStringLiteral("Odd"));
        QVERIFY(!form->RadioGroupColor->isEnabled());
        QCOMPARE(form->RadioGroupColor->itemIndex(), kColorDirect);

        QTest::mouseClick(form->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form->statusText(), QStringLiteral("Port Open..."));
        test::settle(*form);
        // Drops what opening the port and settling have logged, so the counts below hold the
        // readings alone.
        calls.clear();
        // A fixed seed gives the same readings on every run.
        std::mt19937 random(5);
        std::vector<std::string> expected;
        constexpr int kReadings = 3;
        for (int i = 0; i < kReadings; ++i) {
            const sim::Reading reading = sim::makeReading(*sim::findModel("Test Spectro"), random);
            QCOMPARE(reading.cells.size(), std::size_t(3));
            expected.insert(expected.end(), reading.cells.begin(), reading.cells.end());
            line.send(QByteArray(reading.bytes.data(), static_cast<int>(reading.bytes.size())));
        }
        // The third beep is taken as the sign that all three readings have been delivered; the
        // comparisons after it do not wait.
        QTRY_COMPARE_WITH_TIMEOUT(countOf(calls.list(), "beep"), std::ptrdiff_t(kReadings), 10000);
        QCOMPARE(cellValues(calls), expected);
        // Per reading there are two moves right, one line end and two moves left, so three
        // readings give 6 Right, 3 Return and 6 Left. Return stands for the line end under the
        // form's initial choice.
        QCOMPARE(countOf(calls.list(), "key Right"), std::ptrdiff_t(2 * kReadings));
        QCOMPARE(countOf(calls.list(), "key Return"), std::ptrdiff_t(kReadings));
        QCOMPARE(countOf(calls.list(), "key Left"), std::ptrdiff_t(2 * kReadings));
    }

private:
    int index_ = -1;
};

QTEST_MAIN(AddedModelTest)
#include "AddedModelTest.moc"
