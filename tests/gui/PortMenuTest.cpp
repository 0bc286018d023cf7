// The device behind "Com 1": chosen from the port menu, shown in the button's tooltip,
// opened by Start, and why it did not open in the status bar's tooltip.
#include "MessageBoxRecorder.h"
#include "PseudoTerminal.h"
#include "RecordedForm.h"
#include "app/MainForm.h"
#include "app/RadioGroup.h"
#include "app/SerialPortList.h"

#include <QApplication>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace kelvara;

namespace {

// Opens the port menu of "Com 1" and, once it shows, hands it to `use`, which may
// trigger one of its entries; the menu is closed afterwards either way.
void withPortMenu(TMainForm& form, const std::function<void(QMenu&)>& use) {
    // Stays false if no popup is active when the timer fires, so the check at the end fails the
    // test instead of passing with `use` never called.
    bool shown = false;
    // Queued before the menu opens, because the callback has to run while showPortMenu is still
    // busy with the menu. It captures locals by reference and `shown` is read right after that
    // call, so it must have run by then.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        shown = true;
        use(*menu);
        menu->close();
    });
    form.showPortMenu(0, form.mapToGlobal(QPoint(10, 10)));
    QVERIFY(shown);
}

// The visible texts in menu order, without separators. A checked entry gets " *" appended, so one
// string comparison covers both wording and selection: a checked "ttyS0" becomes "ttyS0 *".
QStringList entries(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text() + (action->isChecked() ? QStringLiteral(" *") : QString());
    return texts;
}

// Fires the first entry whose text matches exactly. The " *" that entries() adds is not part of an
// action's text, so callers leave it out here.
void trigger(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action->trigger();
    QFAIL(qPrintable(QStringLiteral("no entry ") + text));
}

} // namespace

class PortMenuTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Cleared before the form is built, so that a value inherited from the calling shell
        // cannot influence the test.
        qunsetenv("KELVARA_COM1");
        QVERIFY(kelvara::test::showRecordedForm(form_, calls_));
    }
    void cleanup() { form_.reset(); }

    void theMenuOffersTheListedPortsAndStartOpensTheChosenOne() {
        kelvara::test::PseudoTerminal line;
        const QString device = QString::fromStdString(line.path());
        // A fixed list stands in for the machine's own ports, which makes the expected menu the
        // same on each computer.
        form_->setSerialPortLister([&] {
            return QList<SerialPortEntry>{
                {QStringLiteral("/dev/ttyUSB9"), QStringLiteral("ttyUSB9: FT232R USB UART, FTDI")},
                {device, QStringLiteral("the test's line")}};
        });
        withPortMenu(*form_, [&](QMenu& menu) {
            // No device has been chosen yet, so the mark is on the system default. A failed
            // comparison leaves just this lambda; withPortMenu still closes the menu.
            QCOMPARE(entries(menu), QStringList({QStringLiteral("ttyUSB9: FT232R USB UART, FTDI"),
                                                 QStringLiteral("the test's line"),
                                                 QStringLiteral("System default (/dev/ttyS0) *"),
                                                 QStringLiteral("Other device...")}));
            trigger(menu, QStringLiteral("the test's line"));
        });
        // The choice is kept as the device path, not as the description that the menu shows.
        QCOMPARE(form_->portDevice(0), device);
        QCOMPARE(form_->RadioGroupComport->button(0)->toolTip(), device);
        withPortMenu(*form_, [&](QMenu& menu) {
            QVERIFY(entries(menu).contains(QStringLiteral("the test's line *")));
        });

        kelvara::test::MessageBoxRecorder recorder;
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        QCOMPARE(form_->statusText(), QStringLiteral("Port Open..."));
        QCOMPARE(form_->StatusBar->toolTip(), QStringLiteral("Com 1: ") + device);
        QTest::mouseClick(form_->ToolbarButtonStop, Qt::LeftButton);

        // Back to the system's own device.
        withPortMenu(*form_, [&](QMenu& menu) {
            trigger(menu, QStringLiteral("System default (/dev/ttyS0)"));
        });
        // The default is stored as an empty name, while the tooltip still spells out the device it
        // stands for.
        QCOMPARE(form_->portDevice(0), QString());
        QCOMPARE(form_->RadioGroupComport->button(0)->toolTip(), QStringLiteral("/dev/ttyS0"));
    }

    void aSystemWithoutPortsSaysSo() {
        form_->setSerialPortLister([] { return QList<SerialPortEntry>(); });
        withPortMenu(*form_, [&](QMenu& menu) {
            // Checked first: without this entry the loop below would find nothing to test and
            // pass.
            QVERIFY(entries(menu).contains(QStringLiteral("No serial ports found")));
            for (QAction* action : menu.actions())
                if (action->text() == QStringLiteral("No serial ports found"))
                    QVERIFY(!action->isEnabled());
        });
    }

    // The status text stays "Port Error..."; its tooltip says which device and why.
    void aPortThatDoesNotOpenSaysWhyInTheStatusTooltip() {
        kelvara::test::PseudoTerminal taken;
        const int holder = ::open(taken.path().c_str(), O_RDWR | O_NOCTTY);
        QVERIFY(holder >= 0);
        // A flock lock belongs to the open file description, so the form's own open of the same
        // path conflicts with it even within one process. LOCK_NB makes a failure show at once
        // instead of blocking the test.
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        const struct {
            QString device;
            QString why;
        } cases[] = {
            {QStringLiteral("/dev/kelvara-no-such-device"), QStringLiteral("no such device")},
            {QString::fromStdString(taken.path()), QStringLiteral("in use by another program")},
        };
        // `holder` stays open until the loop ends, since closing it would release the lock that
        // the second case depends on.
        for (const auto& c : cases) {
            form_->setPortDevice(0, c.device);
            QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
            QCOMPARE(form_->statusText(), QStringLiteral("Port Error..."));
            const QString tip = form_->StatusBar->toolTip();
            // On failure the device stands in parentheses, "Com 1 (/dev/x): why", unlike the "Com
            // 1: /dev/x" of an open port.
            QVERIFY2(tip.startsWith(QStringLiteral("Com 1 (") + c.device + QStringLiteral("): ")),
                     qPrintable(tip));
            QVERIFY2(tip.contains(c.why), qPrintable(tip));
        }
        ::close(holder);
    }

private:
    // Declared before form_ and so destroyed after it: the form is set up with this log and must
    // not outlive it.
    CallLog calls_;
    std::unique_ptr<TMainForm> form_;
};

QTEST_MAIN(PortMenuTest)
#include "PortMenuTest.moc"
