// The operator's instruments file as the program reads it at start: each good file's
// instruments follow the built-in models in the window's list, and each one's sample
// reading, sent on a pseudo-terminal, lands in the cells with the values it should; a bad
// file adds none, its message names the file, the line and the field, and the built-in
// list is as it was. A model of the file is remembered by its name.
#include "app/OperatorInstruments.h"
#include "InstrumentLine.h"
#include "RecordedForm.h"
#include "app/MainForm.h"
#include "app/OperatorSettings.h"
#include "app/RadioGroup.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace kelvara;

namespace {

// A spectrophotometer: three numbers of a line ended by CR LF.
const char kSpectro[] = R"({
  "version": 1,
  "instruments": [
    {
      "name": "Spectro LAB",
      "line": {"baud": 9600, "data bits": 8, "stop bits": 1},
      "completion": "line end",
      "fields": [
        {"number": 1, "channel": "L*", "then": ["right"]},
        {"number": 2, "channel": "a*", "then": ["right"]},
        {"number": 3, "channel": "b*", "then": ["line end", "left", "left"]}
      ],
      "sample": "L* {L*:52.31} a* {a*:-3.10} b* {b*:12.77}\r\n"
    }
  ]
}
)";

// A gloss meter read at fixed positions and scaled, and a counter of three bytes a
// reading with no line end.
const char kTwo[] = R"({
  "version": 1,
  "instruments": [
    {
      "name": "Gloss Meter",
      "line": {"baud": 2400, "data bits": 7, "stop bits": 1, "parity": "even"},
      "completion": {"longer than": 7},
      "fields": [{"start": 4, "count": 5, "scale": 10, "channel": "G", "then": ["tab"]}],
      "sample": "GU {G: 9.55}\r\n"
    },
    {
      "name": "Counter",
      "line": {"baud": 19200, "data bits": 8, "stop bits": 2},
      "completion": {"characters": 6},
      "transform": "signed decimals",
      "closes its line": true,
      "fields": [{"tc-6ds": true, "scale": 0.5, "then": ["line end"]}],
      "sample": {"tc-6ds digits": true}
    }
  ]
}
)";

// The same with an instrument before them.
const char kGrown[] = R"({
  "version": 1,
  "instruments": [
    {
      "name": "New Meter",
      "line": {"baud": 1200, "data bits": 8, "stop bits": 1},
      "completion": "line end",
      "fields": [{"whole line": true, "then": ["line end"]}],
      "sample": "{N 1}\r\n"
    },
    {
      "name": "Gloss Meter",
      "line": {"baud": 2400, "data bits": 7, "stop bits": 1, "parity": "even"},
      "completion": {"longer than": 7},
      "fields": [{"start": 4, "count": 5, "scale": 10, "channel": "G", "then": ["tab"]}],
      "sample": "GU {G: 9.55}\r\n"
    },
    {
      "name": "Counter",
      "line": {"baud": 19200, "data bits": 8, "stop bits": 2},
      "completion": {"characters": 6},
      "transform": "signed decimals",
      "closes its line": true,
      "fields": [{"tc-6ds": true, "scale": 0.5, "then": ["line end"]}],
      "sample": {"tc-6ds digits": true}
    }
  ]
}
)";

// A densitometer whose values depend on the Color group.
const char kByColour[] = R"({
  "version": 1,
  "instruments": [
    {
      "name": "Quad Densitometer",
      "line": {"baud": 1200, "data bits": 8, "stop bits": 2},
      "completion": {"longer than": 10},
      "fields by colour": {
        "M": [{"start": 8, "count": 4, "channel": "M", "then": ["line end"]}],
        "C M Y K": [{"start": 2, "count": 4, "channel": "C", "then": ["right"]},
                    {"start": 8, "count": 4, "channel": "M", "then": ["line end", "left"]}]
      },
      "sample": "C{C:1.45} M{M:0.95}\r\n"
    }
  ]
}
)";

// Puts `text` into instruments.json in `folder` and returns its path. A second call with the same
// folder replaces the first file, which is how a test gives the program a changed file under an
// unchanged path. `text` ends at its first zero byte. The file is closed when the function
// returns, so the caller can read it at once.
QString written(const QTemporaryDir& folder, const char* text) {
    const QString path = folder.filePath(QStringLiteral("instruments.json"));
    QFile file(path);
    // The check macros of Qt Test return without a value and cannot be used in a function that
    // returns a string, so a failed write ends the whole run through qFatal.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Keeps the order of the entries, so comparing the result checks where a model stands as well as
// that it is there.
QStringList itemsOf(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// Takes the first BuiltInModelCount() entries of the model table at the time of the call. Models
// added from a file come after these, so the result is the same with or without them.
QStringList builtInNames() {
    QStringList names;
    for (std::size_t i = 0; i < BuiltInModelCount(); ++i)
        names << QString::fromStdString(InstrumentModels()[i].name);
    return names;
}

// Picks the entry `text` with the mouse from the list's drop-down.
void pick(QComboBox* list, const QString& text) {
    // findText gives -1 for a name that is not listed. The checks in here return from pick()
    // alone: a failure is recorded and the calling test goes on.
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->showPopup();
    QAbstractItemView* view = list->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex entry = view->model()->index(index, 0);
    // An entry outside the visible part of the drop-down has a rectangle outside the viewport, and
    // a click at its centre would miss, so it is scrolled into view before visualRect is asked.
    view->scrollTo(entry);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry).center());
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(list->currentText(), text);
}

// One reading and what should come of it: the model to pick, the index to set in the Color group,
// the bytes as they go over the line, and the cell values expected, in the order they are entered.
struct SampleReading {
    QString model;
    int colour;
    QByteArray bytes;
    QStringList cells;
};

} // namespace

// Needed for SampleReading to be a column of test data and to be fetched from it. The macro
// specialises a Qt template, so it stands outside the unnamed namespace and after the complete
// type.
Q_DECLARE_METATYPE(SampleReading)

class OperatorInstrumentsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(folder_.isValid()); }
    // Runs after every data row, also a failed one. The added models belong to the program and not
    // to a window, so without this the next row would start with the instruments of the row
    // before.
    void cleanup() { RemoveAddedInstrumentModels(); }

    void aGoodFilesInstrumentsAreListedAndTheirReadingsLand_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<SampleReading>("reading");
        QTest::newRow("spectro") << QByteArray(kSpectro) << QStringList{"Spectro LAB"}
                                 << SampleReading{"Spectro LAB",
                                                  kColorDirect,
                                                  "L* 52.31 a* -3.10 b* 12.77\r\n",
                                                  {"52.31", "-3.10", "12.77"}};
        const QStringList two = {"Gloss Meter", "Counter"};
        // Positions count from 1: in "GU  9.55" the field of 5 characters from position 4 is "
        // 9.55", and the scale of 10 makes it 95.5.
        QTest::newRow("gloss") << QByteArray(kTwo) << two
                               << SampleReading{
                                      "Gloss Meter", kColorDirect, "GU  9.55\r\n", {"95.5"}};
        // The length is given because the bytes hold zeros, at which a plain C string would end.
        // Read with the lowest digit first they are 1235, and the scale of 0.5 makes 617.5.
        QTest::newRow("counter") << QByteArray(kTwo) << two
                                 << SampleReading{"Counter",
                                                  kColorDirect,
                                                  QByteArray("\x05\x03\x02\x01\x00\x00", 6),
                                                  {"617.5"}};
        const QStringList quad = {"Quad Densitometer"};
        // In "C1.45 M0.95" the 4 characters from position 2 are 1.45 and the 4 from position 8 are
        // 0.95, so this colour fills two cells.
        QTest::newRow("by colour, C M Y K")
            << QByteArray(kByColour) << quad
            << SampleReading{"Quad Densitometer", kColorCmyk, "C1.45 M0.95\r\n", {"1.45", "0.95"}};
        // The same bytes with the other field list: only the 4 characters from position 8 are
        // entered, so the value of C must not appear.
        QTest::newRow("by colour, M")
            << QByteArray(kByColour) << quad
            << SampleReading{"Quad Densitometer", kColorM, "C1.45 M0.95\r\n", {"0.95"}};
    }
    void aGoodFilesInstrumentsAreListedAndTheirReadingsLand() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, names);
        QFETCH(SampleReading, reading);
        QCOMPARE(addOperatorInstruments(written(folder_, text.constData())), QString());

        // The log and the line are declared before the form, so they are destroyed after it.
        CallLog calls;
        test::InstrumentLine line;
        auto form = test::makeRecordedForm(calls);
        QVERIFY(test::showExposed(*form));
        QCOMPARE(itemsOf(form->ComboBoxModel), builtInNames() + names);
        pick(form->ComboBoxModel, reading.model);
        form->RadioGroupColor->setItemIndex(reading.colour);
        QTest::mouseClick(form->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form->statusText(), QStringLiteral("Port Open..."));
        // Lets the work of opening the port finish before the log is emptied, so that the beep and
        // the cells found below come from the reading alone.
        test::settle(*form);
        calls.clear();
        line.send(reading.bytes);
        // The beep is the sign that the reading has been taken; the cells are then read once, with
        // no further wait. The expected count is a ptrdiff_t because the comparison needs both
        // sides to be of one type.
        QTRY_COMPARE_WITH_TIMEOUT(countOf(calls.list(), "beep"), std::ptrdiff_t(1), 10000);
        QStringList cells;
        for (const std::string& value : cellValues(calls))
            cells << QString::fromStdString(value);
        QCOMPARE(cells, reading.cells);
    }

    void aBadFileAddsNoneAndNamesItsFault_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("fault");
        QByteArray badNumber(kSpectro);
        badNumber.replace("\"number\": 2", "\"number\": 0");
        QTest::newRow("a field") << badNumber
                                 << QStringLiteral("line 10: \"fields\"[1].number: must be a "
                                                   "whole number from 1 to 100");
        QByteArray builtIn(kTwo);
        builtIn.replace("\"Counter\"", "\"TC-6DS Density\"");
        QTest::newRow("a built-in's name")
            << builtIn
            << QStringLiteral("line 12: \"name\": \"TC-6DS Density\" is the name of a built-in "
                              "model");
        // Differs from the first instrument's name in case only, which still counts as the same
        // name.
        QByteArray twice(kTwo);
        twice.replace("\"Counter\"", "\"gloss meter\"");
        QTest::newRow("a name twice")
            << twice
            << QStringLiteral("line 12: \"name\": \"gloss meter\" is the name of an instrument "
                              "before it in the file");
        QByteArray noComma(kSpectro);
        noComma.replace("\"line end\",", "\"line end\"");
        QTest::newRow("not JSON") << noComma
                                  << QStringLiteral("line 8: not JSON: syntax error while parsing "
                                                    "object - unexpected string literal; expected "
                                                    "'}'");
    }
    void aBadFileAddsNoneAndNamesItsFault() {
        QFETCH(QByteArray, text);
        QFETCH(QString, fault);
        const QString path = written(folder_, text.constData());
        const QString message = addOperatorInstruments(path);
        // Only the first line of the message is compared in full: the path in the platform's own
        // notation, a space, then the fault.
        QCOMPARE(message.section(QLatin1Char('\n'), 0, 0),
                 QDir::toNativeSeparators(path) + QLatin1Char(' ') + fault);
        QVERIFY(message.contains(QStringLiteral("the built-in models are there")));
        // In the rows made from two instruments the first one is good, and it must be missing from
        // the list too: one fault turns the whole file down.
        TMainForm form;
        QCOMPARE(itemsOf(form.ComboBoxModel), builtInNames());
    }

    // The folder "none" is never made. A path directly in folder_ could find the instruments.json
    // that an earlier test wrote there.
    void noFileAddsNoneAndSaysNothing() {
        QCOMPARE(addOperatorInstruments(folder_.filePath(QStringLiteral("none/instruments.json"))),
                 QString());
        TMainForm form;
        QCOMPARE(itemsOf(form.ComboBoxModel), builtInNames());
    }

    // By its name, not its place: the file may gain an instrument before it.
    void aModelOfTheFileIsRememberedByItsName() {
        QSettings settings(folder_.filePath(QStringLiteral("Kelvara.conf")), QSettings::IniFormat);
        QCOMPARE(addOperatorInstruments(written(folder_, kTwo)), QString());
        {
            TMainForm form;
            form.ComboBoxModel->setCurrentIndex(form.ComboBoxModel->findText("Counter"));
            saveOperatorSettings(form, settings);
        }
        // Stands for the end of one run of the program and the start of the next: the first window
        // is gone by now, its settings are saved, and the grown file is read into a table holding
        // only the built-in models.
        RemoveAddedInstrumentModels();
        QCOMPARE(addOperatorInstruments(written(folder_, kGrown)), QString());
        TMainForm form;
        const QStringList grown = {"New Meter", "Gloss Meter", "Counter"};
        QCOMPARE(itemsOf(form.ComboBoxModel), builtInNames() + grown);
        restoreOperatorSettings(form, settings);
        QCOMPARE(form.ComboBoxModel->currentText(), QStringLiteral("Counter"));
        // Counter was at BuiltInModelCount() + 1 when it was saved and is at + 2 now. Restoring by
        // place would have chosen Gloss Meter.
        QCOMPARE(form.ModelIndex(), static_cast<int>(BuiltInModelCount()) + 2);

        // Without the file, the saved name finds no model: the window starts on its own.
        RemoveAddedInstrumentModels();
        TMainForm without;
        restoreOperatorSettings(without, settings);
        QCOMPARE(without.ModelIndex(), kMacbethRd918);
    }

private:
    // One folder for all the tests of the class, removed with the test object; the tests share its
    // instruments.json, each writing its own text over it.
    QTemporaryDir folder_;
};

QTEST_MAIN(OperatorInstrumentsTest)
#include "OperatorInstrumentsTest.moc"
