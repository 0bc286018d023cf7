// The window as it opens: controls, texts, initial states, the serial component's
// settings and the geometry of the rows.
#include "ShownWindow.h"
#include "app/DockingToolBar.h"
#include "app/LogView.h"
#include "app/MainForm.h"
#include "app/RadioGroup.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace kelvara;

namespace {

// Taken in the table's order, which the model list has to follow, as its index is also the index
// into that table.
QStringList modelNames() {
    QStringList names;
    for (const InstrumentModel& model : InstrumentModels())
        names << QString::fromLatin1(model.name);
    return names;
}

QStringList itemsOf(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// The same for a radio group, whose items are the texts of its buttons in index order, so both
// kinds of control compare against plain string lists.
QStringList itemsOf(const RadioGroup* group) {
    QStringList items;
    for (int i = 0; i < group->count(); ++i)
        items << group->button(i)->text();
    return items;
}

} // namespace

// Each test has a window of its own: QtTest runs init before and cleanup after every test function
// and data row, so a resize in one cannot reach the next. Tests that need real geometry or a popup
// call showExposed first; the others read what construction alone has set.
class MainFormStartupTest : public QObject {
    Q_OBJECT
private slots:
    void init() { form_ = std::make_unique<TMainForm>(); }
    void cleanup() { form_.reset(); }

    // Screen readers and tests find every control by a name.
    void everyControlHasAnAccessibleName() {
        QList<QWidget*> controls;
        // The search goes through all levels of children. Labels and plain containers are passed
        // over; buttons, lists, group boxes, the log and the status bar are collected.
        for (QWidget* widget : form_->findChildren<QWidget*>()) {
            if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
                qobject_cast<QGroupBox*>(widget) || widget == form_->Memo1 ||
                widget == form_->StatusBar)
                controls << widget;
        }
        // Keeps the loop below from passing on an empty or nearly empty collection.
        QVERIFY(controls.size() > 20);
        for (QWidget* control : controls) {
            // The name is asked for through the accessibility interface, as a screen reader gets
            // it, so it may come from a button's own text. The picture button has no text and
            // needs its name from elsewhere.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            QVERIFY(accessible);
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(),
                     qPrintable(control->objectName()));
        }
        // A list is named after its label, which a screen reader reads with it.
        QCOMPARE(form_->ComboBoxModel->accessibleName(), QStringLiteral("Model"));
        QCOMPARE(form_->Label5->buddy(), form_->ComboBoxModel);
    }

    // A right click on a bar opens no menu, and the status text stays.
    void aRightClickOnABarOpensNoMenu() {
        QVERIFY(test::showExposed(*form_));
        const QString status = form_->statusText();
        bool menuShown = false;
        // Set up before the click is sent: a menu that runs its own event loop would hold
        // sendEvent until it closes. The timer still fires inside that loop, notes the popup and
        // closes it, so the test goes on and fails instead of hanging.
        QTimer::singleShot(300, this, [&menuShown] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                menuShown = true;
                popup->close();
            }
        });
        // The bar's geometry is in the window's coordinates, and the event goes to the window
        // itself, at a point over the bar: (126, 17) for a bar of 254 by 36 at the origin.
        const QPoint at = form_->Toolbar->geometry().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, form_->mapToGlobal(at));
        QApplication::sendEvent(form_.get(), &click);
        // Longer than the timer's 300 ms, so the look for a popup has been taken before the result
        // is checked.
        QTest::qWait(500);
        QVERIFY(!menuShown);
        QCOMPARE(form_->statusText(), status);
    }

    // Of these buttons only Stop starts disabled. The picture button has an empty text and is 4
    // pixels narrower than the others.
    void buttonsHaveTheirTextsSizesAndStates_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("Excel") << "ToolbarButtonExcel"
                               << "Excel" << QSize(48, 32) << true;
        QTest::newRow("Start") << "ToolbarButtonStart"
                               << "Start" << QSize(48, 32) << true;
        QTest::newRow("Stop") << "ToolbarButtonStop"
                              << "Stop" << QSize(48, 32) << false;
        QTest::newRow("Quit") << "ToolbarButton2"
                              << "Quit" << QSize(48, 32) << true;
        QTest::newRow("Reset") << "ToolbarButtonReset"
                               << "Reset" << QSize(48, 32) << true;
        QTest::newRow("picture") << "ToolbarButton971"
                                 << "" << QSize(44, 32) << true;
    }
    void buttonsHaveTheirTextsSizesAndStates() {
        QFETCH(QString, name);
        // Found by object name, so renaming a button's object breaks this test even where the
        // member keeps its name.
        auto* button = form_->findChild<QToolButton*>(name);
        QVERIFY(button);
        QTEST(button->text(), "text");
        QTEST(button->size(), "size");
        QTEST(button->isEnabled(), "enabled");
    }

    void radioGroupsHaveTheirItemsAndSelections() {
        QCOMPARE(form_->RadioGroupComport->title(), QStringLiteral("Com Port"));
        QCOMPARE(itemsOf(form_->RadioGroupComport), QStringList({"Com 1", "Com 2"}));
        // The first item, "Com 1", is selected here, although the serial component starts on port
        // 2; serialComponentKeepsItsOwnSettings checks that side.
        QCOMPARE(form_->RadioGroupComport->itemIndex(), 0);
        QVERIFY(form_->RadioGroupComport->isEnabled());

        QCOMPARE(form_->RadioGroupColor->title(), QStringLiteral("Color"));
        QCOMPARE(itemsOf(form_->RadioGroupColor),
                 QStringList({"Direct", "Y", "M", "C", "K", "C M Y K"}));
        QCOMPARE(form_->RadioGroupColor->itemIndex(), kColorDirect);
        // Disabled as the window opens, yet "Direct" is already selected, so code that reads the
        // index finds a valid one.
        QVERIFY(!form_->RadioGroupColor->isEnabled());

        QCOMPARE(form_->KeySelect->title(), QStringLiteral("Enter Key"));
        QCOMPARE(itemsOf(form_->KeySelect), QStringList({"Enter", "Tab"}));
        QCOMPARE(form_->KeySelect->itemIndex(), kLineEndEnter);
    }

    void listsHaveTheirItemsAndShowTheDefaults_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("shown");
        QTest::newRow("baud rate")
            << "ComboBoxBaudRate"
            << "BaudRate" << QStringList{"300", "1200", "2400", "4800", "9600", "19200"} << "1200";
        QTest::newRow("data bits") << "ComboBoxDataBits"
                                   << "DataBits" << QStringList{"5", "6", "7", "8"} << "8";
        QTest::newRow("stop bits") << "ComboBoxStopBits"
                                   << "StopBits" << QStringList{"1", "1.5", "2"} << "2";
        QTest::newRow("parity") << "ComboBoxParity"
                                << "Parity" << QStringList{"Even", "Mark", "None", "Odd", "Space"}
                                << "None";
        // Items and default come from the model table, not from literals, so a model added to the
        // table needs no change here. The other lists are spelled out and must be kept in step by
        // hand.
        QTest::newRow("model") << "ComboBoxModel"
                               << "Model" << modelNames()
                               << QString::fromLatin1(InstrumentModels()[kMacbethRd918].name);
        QTest::newRow("line end") << "ComboBoxCrLf"
                                  << "CR+LF / CR" << QStringList{"CR+LF", "CR", "LF"} << "CR";
    }
    void listsHaveTheirItemsAndShowTheDefaults() {
        QFETCH(QString, name);
        auto* list = form_->findChild<QComboBox*>(name);
        QVERIFY(list);
        QTEST(itemsOf(list), "items");
        QTEST(list->currentText(), "shown");
        // Being editable also gives each list the line edit that
        // closedListsShowTheirLongestEntryWhole measures.
        QVERIFY(list->isEditable());
        QVERIFY(list->isEnabled());
        const auto labels = list->parentWidget()->findChildren<QLabel*>();
        // The label is found by its place: its left edge is that of the list or one pixel further
        // left. "Model" has 244 for both, while "CR+LF / CR" has 395 against the list's 396.
        // Moving a list without its label therefore fails here.
        const auto label = std::find_if(labels.begin(), labels.end(), [&](const QLabel* l) {
            return l->x() <= list->x() && list->x() - l->x() <= 1;
        });
        // Must come before the label is used, as the search gives the end iterator when nothing
        // fits.
        QVERIFY(label != labels.end());
        QTEST((*label)->text(), "label");
    }

    void modelIndexIsTheSelectedModel() { QCOMPARE(form_->ModelIndex(), kMacbethRd918); }

    // The lists show the preset of the selected model; the component keeps its own
    // start values, so the stop-bits list shows "2" while one stop bit is in use.
    void serialComponentKeepsItsOwnSettings() {
        const TComThread& com = form_->ComThread1;
        QCOMPARE(com.Port(), 2u);
        QCOMPARE(com.Baud(), 1200ul);
        QCOMPARE(com.DataBits(), 8u);
        QCOMPARE(com.Parity(), TParity::none);
        QCOMPARE(com.StopBits(), TStopBits::s1);
        QCOMPARE(form_->ComboBoxStopBits->currentText(), QStringLiteral("2"));
        // Building the window neither opens the port nor starts the receiving thread.
        QVERIFY(!com.PortOpen());
        QVERIFY(!com.HasReceiveThread());
    }

    // Each list's drop-down is wide enough for its longest entry, also where the list
    // itself is narrower.
    void theDropDownsShowWholeEntries() {
        for (QComboBox* list :
             {form_->ComboBoxBaudRate, form_->ComboBoxDataBits, form_->ComboBoxStopBits,
              form_->ComboBoxParity, form_->ComboBoxModel, form_->ComboBoxCrLf}) {
            int widest = 0;
            // Measured in the font of the drop-down's own view, since that is what draws the
            // entries. The minimum width must exceed the widest text, not just equal it.
            for (int i = 0; i < list->count(); ++i)
                widest = std::max(widest,
                                  list->view()->fontMetrics().horizontalAdvance(list->itemText(i)));
            QVERIFY2(list->view()->minimumWidth() > widest, qPrintable(list->objectName()));
        }
    }

    void statusLogAndFieldsStartAsDescribed() {
        QCOMPARE(form_->statusText(), QStringLiteral("info: " KELVARA_CONTACT));
        // The macros are string literals that the compiler joins with their neighbours, so the
        // banner follows the version and contact the build defines.
        const std::string banner =
            "Kelvara V." KELVARA_VERSION " by " KELVARA_CREDIT ", " KELVARA_CONTACT "\r\n";
        QCOMPARE(form_->Log().Text(), banner);
        // The log keeps CR LF, while the view turns the pair into one line break; taking out the
        // CR makes the two comparable.
        QCOMPARE(form_->Memo1->toPlainText(), QString::fromStdString(banner).remove(u'\r'));
        QCOMPARE(form_->Capture().LineIndex(), 1);
        QVERIFY(form_->Capture().LastLine().empty());
        const SpreadsheetAutomation& automation = form_->Automation();
        // All four automation handles are empty: opening the window does not yet connect to a
        // spreadsheet.
        for (const AutomationHandle* handle : {&automation.ExcelApp(), &automation.Workbook(),
                                               &automation.Sheet(), &automation.Cell()})
            QVERIFY(handle->isEmpty());
        QCOMPARE(form_->windowTitle(), QStringLiteral("Kelvara"));
    }

    void timerTicksEvery50ms() {
        QVERIFY(form_->Timer->isActive());
        QCOMPARE(form_->Timer->interval(), 50);
    }

    void logIsDisabledReadOnlyAndReadable() {
        LogView* log = form_->Memo1;
        // Disabled and read-only are separate properties and both are required; the palette check
        // below keeps the disabled text from being greyed.
        QVERIFY(!log->isEnabled());
        QVERIFY(log->isReadOnly());
        QCOMPARE(log->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        const QPalette& colours = log->palette();
        QCOMPARE(colours.color(QPalette::Disabled, QPalette::Base), QColor(Qt::white));
        // Compared with the active colour, not a fixed one, so the test holds under any colour
        // scheme.
        QCOMPARE(colours.color(QPalette::Disabled, QPalette::Text),
                 colours.color(QPalette::Active, QPalette::Text));
    }

    void windowFontIsTheJapaneseGothic() {
        const QFont font = form_->ComboBoxModel->font();
        QCOMPARE(font.family(), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(font.pixelSize(), 12);
        // QFont holds the family asked for, QFontInfo the one really used. The test therefore
        // needs a system where the Japanese family resolves to IPAPGothic; the pixel sizes checked
        // elsewhere depend on that font's widths.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("IPAPGothic"));
    }

    void openingSizeGivesRowsOf36And40And40AndAOnePixelLog() {
        // The geometry is read once the window is exposed, when its layout has been applied.
        QVERIFY(test::showExposed(*form_));
        QCOMPARE(form_->size(), QSize(523, 134));
        // The bars of a row join without a gap: 0 + 254 = 254 and 254 + 148 = 402. The second row
        // does the same at 337.
        QCOMPARE(form_->Toolbar->geometry(), QRect(0, 0, 254, 36));
        QCOMPARE(form_->ToolWindow971->geometry(), QRect(254, 0, 148, 36));
        QCOMPARE(form_->Toolbar971->geometry(), QRect(402, 0, 57, 36));
        QCOMPARE(form_->ToolWindow972->geometry(), QRect(0, 36, 337, 40));
        QCOMPARE(form_->ToolWindow973->geometry(), QRect(337, 36, 161, 40));
        QCOMPARE(form_->ToolWindowSet->geometry(), QRect(0, 76, 494, 40));
        // The log gets what the other rows leave: 134 - 36 - 40 - 40 - 17 = 1 pixel.
        QCOMPARE(form_->Memo1->geometry(), QRect(0, 116, 523, 1));
        QCOMPARE(form_->StatusBar->geometry(), QRect(0, 117, 523, 17));
    }

    void clientsAndSettingsListsSitAtTheirPlaces() {
        // Each client is 13 pixels narrower and 4 lower than a tool window of the opening layout:
        // 148 by 36 leaves 135 by 32, and 494 by 40 leaves 481 by 36.
        QCOMPARE(form_->RadioGroupComport->size(), QSize(135, 32));
        QCOMPARE(form_->RadioGroupColor->size(), QSize(324, 36));
        QCOMPARE(form_->KeySelect->size(), QSize(148, 36));
        QCOMPARE(form_->ComboBoxBaudRate->parentWidget()->size(), QSize(481, 36));
        // Parity and Model are wider than placed by what "Space" and "Macbeth RD-1151PB"
        // need in the window's font; the lists after them move right by as much.
        const QRect expected[] = {{0, 16, 73, 20},   {72, 16, 57, 20},   {128, 16, 57, 20},
                                  {184, 16, 61, 20}, {244, 16, 147, 20}, {396, 15, 73, 20}};
        // In the same order as the rectangles above, which are matched by index. The first five
        // lists overlap by one pixel, so their borders coincide: the first ends at 0 + 73 = 73 and
        // the second starts at 72.
        const QComboBox* lists[] = {form_->ComboBoxBaudRate, form_->ComboBoxDataBits,
                                    form_->ComboBoxStopBits, form_->ComboBoxParity,
                                    form_->ComboBoxModel,    form_->ComboBoxCrLf};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(lists[i]->geometry(), expected[i]);
        QCOMPARE(form_->Label5->pos(), QPoint(244, 0));
        QCOMPARE(form_->Label6->pos(), QPoint(395, 1));
    }

    void closedListsShowTheirLongestEntryWhole_data() {
        QTest::addColumn<QString>("list");
        // One row for each list, named after it, so a failure tells which list is too narrow and
        // the others are still checked.
        for (const char* name : {"ComboBoxBaudRate", "ComboBoxDataBits", "ComboBoxStopBits",
                                 "ComboBoxParity", "ComboBoxModel", "ComboBoxCrLf"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // The field of a closed list, in the window's font, has room for every entry
    // ("Macbeth RD-115", "TC-6DS Reflection", "X-Rite 504 Single"), not its beginning.
    void closedListsShowTheirLongestEntryWhole() {
        QFETCH(QString, list);
        QVERIFY(test::showExposed(*form_));
        const auto* box = form_->findChild<QComboBox*>(list);
        QVERIFY(box);
        // Null for a list that is not editable; all six are, as
        // listsHaveTheirItemsAndShowTheDefaults checks.
        const QLineEdit* field = box->lineEdit();
        const QMargins margins = field->textMargins();
        // QLineEdit keeps 2 pixels on either side of its text.
        const int room = field->contentsRect().width() - margins.left() - margins.right() - 4;
        for (const QString& entry : itemsOf(box)) {
            // Every entry is measured, not just the one with the most characters, because the font
            // is proportional. A text exactly as wide as the room still fits.
            const int width = field->fontMetrics().horizontalAdvance(entry);
            QVERIFY2(width <= room, qPrintable(QStringLiteral("\"%1\" needs %2 pixels, the field "
                                                              "has %3")
                                                   .arg(entry)
                                                   .arg(width)
                                                   .arg(room)));
        }
    }

    void extraHeightGoesToTheLogAlone() {
        QVERIFY(test::showExposed(*form_));
        // 200 pixels higher than the opening 134 at the same width, so the log grows from 1 to 201
        // and the status bar moves from 117 to 317.
        form_->resize(523, 334);
        // Retried because the new layout may take effect only after further events; the checks
        // after it rely on that having happened.
        QTRY_COMPARE(form_->Memo1->height(), 201);
        QCOMPARE(form_->ToolWindowSet->geometry(), QRect(0, 76, 494, 40));
        QCOMPARE(form_->StatusBar->geometry(), QRect(0, 317, 523, 17));
    }

private:
    std::unique_ptr<TMainForm> form_;
};

// Makes a full QApplication, which the widgets need, unlike the GUILESS variant.
QTEST_MAIN(MainFormStartupTest)
#include "MainFormStartupTest.moc"
