// The serial settings lists and the instrument presets: an operator's pick passes one
// setting to the serial component; a preset changes only what the window shows.
#include "InstrumentLine.h"
#include "MessageBoxRecorder.h"
#include "RecordedForm.h"
#include "app/MainForm.h"
#include "app/RadioGroup.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace kelvara;
using kelvara::test::InstrumentLine;
using kelvara::test::MessageBoxRecorder;

namespace {

// Picks the entry `text` with the mouse from the list's drop-down.
void pick(QComboBox* list, const QString& text) {
    // findText gives -1 when no entry matches, which is stopped here before it could be used as a
    // row.
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->showPopup();
    QAbstractItemView* view = list->view();
    // The popup may appear with a delay; QTRY_VERIFY keeps processing events until it is visible
    // or the wait times out.
    QTRY_VERIFY(view->isVisible());
    const QModelIndex entry = view->model()->index(index, 0);
    // An entry further down a long list can lie outside the visible part, where a click at its
    // rectangle would miss it.
    view->scrollTo(entry);
    const QRect item = view->visualRect(entry);
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the view
    // itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    // Waits for the popup to go, so that a following pick starts from a closed list.
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(list->currentText(), text);
}

// `model` is used unchecked and must be a valid index into InstrumentModels(). The tests also use
// these indexes as rows of ComboBoxModel.
QString modelName(int model) {
    return QString::fromLatin1(InstrumentModels()[model].name);
}

// Replaces the list's text by typing, as an operator would.
void typeInto(QComboBox* list, const QString& text) {
    // With the old text selected, the first key replaces it. The keys arrive one by one, so the
    // form sees each intermediate text: "96" passes through "9".
    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), text);
}

// What the four lists display, as text. This can differ from what the serial component uses, which
// is why Settings is a separate type.
struct Shown {
    QString baudRate, dataBits, stopBits, parity;
    bool operator==(const Shown& other) const {
        return baudRate == other.baudRate && dataBits == other.dataBits &&
               stopBits == other.stopBits && parity == other.parity;
    }
};

Shown shownBy(const TMainForm& form) {
    return {form.ComboBoxBaudRate->currentText(), form.ComboBoxDataBits->currentText(),
            form.ComboBoxStopBits->currentText(), form.ComboBoxParity->currentText()};
}

// QtTest finds this overload through the argument's type and prints it when a comparison fails,
// for example "1200/8/2/None". The caller owns the returned array.
char* toString(const Shown& shown) {
    return QTest::toString(
        QStringList{shown.baudRate, shown.dataBits, shown.stopBits, shown.parity}.join(u'/'));
}

// The component's settings, in one comparable value.
struct Settings {
    unsigned long baud;
    unsigned int dataBits;
    TParity parity;
    TStopBits stopBits;
    bool operator==(const Settings& o) const {
        return baud == o.baud && dataBits == o.dataBits && parity == o.parity &&
               stopBits == o.stopBits;
    }
};

// Reads the component itself, never the lists, so it shows whether a pick really got through.
Settings settingsOf(const TComThread& com) {
    return {com.Baud(), com.DataBits(), com.Parity(), com.StopBits()};
}

char* toString(const Settings& s) {
    return QTest::toString(QStringLiteral("%1 baud, %2 bits, parity %3, stop bits %4")
                               .arg(s.baud)
                               .arg(s.dataBits)
                               .arg(int(s.parity))
                               .arg(int(s.stopBits)));
}

// What the component holds in a freshly shown form. Tests compare against it to prove that nothing
// was passed on.
const Settings kStartSettings{1200, 8, TParity::none, TStopBits::s1};

} // namespace

// Lets TParity be stored in a test data column; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(TParity)

class PortSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(kelvara::test::showRecordedForm(form_, calls_)); }
    void cleanup() { form_.reset(); }

    // Each row also names the setting that was not picked, at its start value: picking 19200 baud
    // must leave 8 data bits, and picking 5 data bits must leave 1200 baud.
    void pickedRateAndDataBitsAreReadAsNumbers_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<unsigned long>("baud");
        QTest::addColumn<unsigned int>("dataBits");
        QTest::newRow("19200 baud") << "ComboBoxBaudRate"
                                    << "19200" << 19200ul << 8u;
        QTest::newRow("300 baud") << "ComboBoxBaudRate"
                                  << "300" << 300ul << 8u;
        QTest::newRow("5 data bits") << "ComboBoxDataBits"
                                     << "5" << 1200ul << 5u;
        QTest::newRow("7 data bits") << "ComboBoxDataBits"
                                     << "7" << 1200ul << 7u;
    }
    void pickedRateAndDataBitsAreReadAsNumbers() {
        QFETCH(QString, list);
        QFETCH(QString, entry);
        // The row holds the list's object name, so one test body serves both lists.
        pick(form_->findChild<QComboBox*>(list), entry);
        QTEST(form_->ComThread1.Baud(), "baud");
        QTEST(form_->ComThread1.DataBits(), "dataBits");
    }

    void pickedParityMapsOntoTheLineSettingsCodes_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<TParity>("parity");
        QTest::newRow("Even") << "Even" << TParity::even;
        QTest::newRow("Mark") << "Mark" << TParity::mark;
        QTest::newRow("Odd") << "Odd" << TParity::odd;
        QTest::newRow("Space") << "Space" << TParity::space;
        QTest::newRow("None") << "None" << TParity::none;
    }
    void pickedParityMapsOntoTheLineSettingsCodes() {
        QFETCH(QString, entry);
        if (entry == "None") // shown at start: move away first so that None is a change
            pick(form_->ComboBoxParity, "Odd");
        pick(form_->ComboBoxParity, entry);
        QTEST(form_->ComThread1.Parity(), "parity");
    }

    void stopBitsOneAndTwoPassButOneAndAHalfPassesNothing() {
        pick(form_->ComboBoxStopBits, "1");
        pick(form_->ComboBoxStopBits, "2");
        // The component starts at one stop bit, so two proves that the pick arrived.
        QCOMPARE(form_->ComThread1.StopBits(), TStopBits::s2);
        pick(form_->ComboBoxStopBits, "1.5");
        QCOMPARE(form_->ComboBoxStopBits->currentText(), QStringLiteral("1.5"));
        // Still the value from the previous pick: the list shows 1.5 while the component stays at
        // two stop bits.
        QCOMPARE(form_->ComThread1.StopBits(), TStopBits::s2);
        pick(form_->ComboBoxStopBits, "1");
        QCOMPARE(form_->ComThread1.StopBits(), TStopBits::s1);
    }

    // Typed text selects no entry: the number lists fail to convert the empty text of
    // "no entry", the others pass nothing. The component keeps its settings throughout.
    void typedTextSelectsNoEntry_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        const QString conversionError = QStringLiteral("'' is not a valid integer value.");
        // Two keys, two errors: the conversion is tried after "9" and again after "96". The single
        // key "x" below gives one.
        QTest::newRow("baud rate") << "ComboBoxBaudRate"
                                   << "96" << QStringList{conversionError, conversionError};
        QTest::newRow("data bits") << "ComboBoxDataBits"
                                   << "x" << QStringList{conversionError};
        QTest::newRow("stop bits") << "ComboBoxStopBits"
                                   << "1." << QStringList{};
        QTest::newRow("parity") << "ComboBoxParity"
                                << "Ev" << QStringList{};
        QTest::newRow("model") << "ComboBoxModel"
                               << "X-R" << QStringList{};
    }
    void typedTextSelectsNoEntry() {
        QFETCH(QString, list);
        QFETCH(QString, typed);
        // Must exist before the typing starts, because the error boxes come up while the keys are
        // being handled.
        MessageBoxRecorder recorder;
        auto* combo = form_->findChild<QComboBox*>(list);
        const Shown before = shownBy(*form_);
        typeInto(combo, typed);
        QCOMPARE(combo->currentText(), typed);
        QStringList shown;
        for (const MessageBoxRequest& box : recorder.boxes) {
            QCOMPARE(box.caption, QStringLiteral("Kelvara.exe"));
            QCOMPARE(box.icon, QMessageBox::Critical);
            shown << box.text;
        }
        QTEST(shown, "shown");
        QCOMPARE(settingsOf(form_->ComThread1), kStartSettings);
        // Just the model list can be held to `before`, as typing into one of the others changes a
        // text that Shown compares. An index of -1 means no model is selected, and the unchanged
        // lists show that no preset was applied.
        if (list == "ComboBoxModel") {
            QCOMPARE(form_->ModelIndex(), -1);
            QCOMPARE(shownBy(*form_), before);
        }
    }

    void presetsShowSettingsAndSetTheColorGroupOnly_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<Shown>("shown");
        QTest::addColumn<bool>("colorEnabled");
        QTest::addColumn<int>("color");
        const Shown macbeth{"1200", "8", "2", "None"};
        const Shown xrite{"1200", "7", "1", "None"};
        const Shown tc6ds{"1200", "8", "1", "None"};
        // The same values that the test body sets up beforehand, for models whose preset leaves
        // the four lists as they are.
        const Shown untouched{"300", "5", "1.5", "Even"};
        struct Case {
            int model;
            Shown shown;
            bool colorEnabled;
            int color;
        };
        // The color column tells two effects apart: the X-Rite single, 3-color and all models
        // disable the group but keep its choice, while RD-918 and both TC-6DS models also move it
        // to Direct.
        const Case cases[] = {
            {kMacbethRd1151pb, macbeth, true, kColorC},
            {kMacbethRd1255, macbeth, true, kColorC},
            {kXRiteSingle, xrite, false, kColorC},
            {kXRite3Color, xrite, false, kColorC},
            {kXRiteAll, xrite, false, kColorC},
            {kMacbethRd914, macbeth, true, kColorC},
            {kMacbethRd918, macbeth, false, kColorDirect},
            {kTc6dsDensity, tc6ds, false, kColorDirect},
            {kTc6dsReflection, tc6ds, false, kColorDirect},
            {kXRite504Single, untouched, true, kColorC},
            {kXRite504All, untouched, true, kColorC},
        };
        for (const Case& c : cases)
            QTest::newRow(InstrumentModels()[c.model].name.c_str())
                << c.model << c.shown << c.colorEnabled << c.color;
    }
    void presetsShowSettingsAndSetTheColorGroupOnly() {
        QFETCH(int, model);
        // A state that no preset produces, so that every change shows.
        form_->ComboBoxBaudRate->setCurrentIndex(0);
        // Row 0 is "5" here, and with the other three rows this gives 300/5/1.5/Even, the
        // `untouched` value of the data.
        form_->ComboBoxDataBits->setCurrentIndex(0);
        form_->ComboBoxStopBits->setCurrentIndex(1);
        form_->ComboBoxParity->setCurrentIndex(0);
        // Enabled and on C, so that both disabling the group and moving it to Direct would be
        // visible.
        form_->RadioGroupColor->setEnabled(true);
        form_->RadioGroupColor->setItemIndex(kColorC);
        // Starts from a different model, so that the pick is a change: RD-918, or RD-1151PB when
        // RD-918 itself is tested. Selecting by program applies no preset; otherwise RD-918 would
        // spoil the state set above and the `untouched` rows would fail.
        form_->ComboBoxModel->setCurrentIndex(model == kMacbethRd918 ? kMacbethRd1151pb
                                                                     : kMacbethRd918);
        // Moved to the second item here and for KeySelect, so that a preset which reset either
        // group would be noticed.
        form_->RadioGroupComport->setItemIndex(1);
        form_->KeySelect->setItemIndex(1);
        MessageBoxRecorder recorder;

        pick(form_->ComboBoxModel, modelName(model));
        QTEST(shownBy(*form_), "shown");
        QTEST(form_->RadioGroupColor->isEnabled(), "colorEnabled");
        QTEST(form_->RadioGroupColor->itemIndex(), "color");
        // Neither the selections made by program above nor the preset itself may reach the
        // component.
        QCOMPARE(settingsOf(form_->ComThread1), kStartSettings);
        QCOMPARE(form_->RadioGroupComport->itemIndex(), 1);
        QCOMPARE(form_->KeySelect->itemIndex(), 1);
        QCOMPARE(form_->ComboBoxCrLf->currentText(), QStringLiteral("CR"));
        QVERIFY(recorder.boxes.isEmpty()); // RD-914's command is refused silently: no port
    }

    // The lists then show settings the component does not use, until they are picked.
    void presetLeavesTheComponentUntilTheOperatorPicks() {
        pick(form_->ComboBoxModel, modelName(kXRiteSingle));
        QCOMPARE(shownBy(*form_), (Shown{"1200", "7", "1", "None"}));
        QCOMPARE(settingsOf(form_->ComThread1), kStartSettings);
        // The list already shows 7 from the preset, yet the component still has 8. Picking the
        // displayed entry passes it on all the same.
        pick(form_->ComboBoxDataBits, "7");
        QCOMPARE(form_->ComThread1.DataBits(), 7u);
        QCOMPARE(form_->ComThread1.StopBits(), TStopBits::s1);
    }

    // The TC-6DS preset moves the group from K to Direct and disables it. The Macbeth preset
    // enables it again but does not bring K back.
    void macbethAfterTc6dsEnablesTheColorGroupOnDirect() {
        form_->RadioGroupColor->setEnabled(true);
        form_->RadioGroupColor->setItemIndex(kColorK);
        pick(form_->ComboBoxModel, modelName(kTc6dsDensity));
        pick(form_->ComboBoxModel, modelName(kMacbethRd1151pb));
        QVERIFY(form_->RadioGroupColor->isEnabled());
        QCOMPARE(form_->RadioGroupColor->itemIndex(), kColorDirect);
    }

    void rd914SendsItsCommandOnAnOpenPortOnly() {
        InstrumentLine line;
        MessageBoxRecorder recorder;
        // Picked while the port is still closed: the command is dropped without a message and is
        // not made up for when the port opens.
        pick(form_->ComboBoxModel, modelName(kMacbethRd914));
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form_->statusText(), QStringLiteral("Port Open..."));
        // Nothing was sent before the port opened, nor by Start.
        QCOMPARE(line.receive(1, 200), QByteArray());

        // Goes to another model and back, so that RD-914 is picked anew, this time with the port
        // open.
        pick(form_->ComboBoxModel, modelName(kMacbethRd918));
        pick(form_->ComboBoxModel, modelName(kMacbethRd914));
        // The command is three bytes; asking for four lets a surplus byte show up. The exact match
        // also proves that picking RD-918 sent nothing.
        QCOMPARE(line.receive(4, 500), QByteArray("*2\r"));
        QVERIFY(recorder.boxes.isEmpty());
        QVERIFY(!form_->ComboBoxBaudRate->isEnabled()); // the preset leaves the lock alone
    }

    // setCurrentIndex does not emit the `activated` signal that an operator's pick does. The
    // preset test relies on this when it prepares its lists without changing the component.
    void settingListsIgnoreSelectionsByTheProgram() {
        form_->ComboBoxBaudRate->setCurrentIndex(5);
        form_->ComboBoxDataBits->setCurrentIndex(0);
        form_->ComboBoxStopBits->setCurrentIndex(2);
        form_->ComboBoxParity->setCurrentIndex(4);
        QCOMPARE(settingsOf(form_->ComThread1), kStartSettings);
    }

private:
    // A test's line hangs up when the test ends, and the window may still report that
    // while it closes: such a box is recorded here instead of waiting for an operator.
    kelvara::test::MessageBoxRecorder closingBoxes_;
    // Like the recorder above, declared before form_ so that it is still there while the form is
    // being destroyed.
    CallLog calls_;
    std::unique_ptr<TMainForm> form_;
};

// Supplies main() with a QApplication, which the widgets need; the moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(PortSettingsTest)
#include "PortSettingsTest.moc"
