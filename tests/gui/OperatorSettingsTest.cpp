// The window's size, place and bars come back from the saved settings, saved as the
// program saves them (after its window has closed) and restored before the window
// shows: a bar floating where the operator left it, another docked at a side. Every bar
// comes back usable: one the operator closed shows again, one left floating on a
// screen that is gone docks again, and floating ones show only after the main window.
#include "app/OperatorSettings.h"
#include "ShownWindow.h"
#include "app/DockTitleBar.h"
#include "app/DockingToolBar.h"
#include "app/MainForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelvara;

class OperatorSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void theBarsAndTheWindowComeBack() {
        QTemporaryDir folder;
        QSettings settings(folder.filePath(QStringLiteral("Kelvara.conf")), QSettings::IniFormat);
        QRect floatingPlace;
        {
            auto form = test::makeShownWindow<TMainForm>();
            QVERIFY(form);
            form->resize(900, 400);
            form->addDockWidget(Qt::LeftDockWidgetArea, form->Toolbar);
            for (DockingToolBar* bar : {form->ToolWindow971, form->ToolWindow972,
                                        form->ToolWindow973, form->ToolWindowSet}) {
                bar->setFloating(true);
                QTRY_VERIFY(bar->titleBar()->floatingLook());
            }
            form->ToolWindow971->move(form->ToolWindow971->pos() + QPoint(40, 30));
            QTest::qWait(50);
            floatingPlace = form->ToolWindow971->geometry();
            form->ToolWindow973->close();
            form->ToolWindowSet->move(-20000, -20000);
            form->close();
            saveOperatorSettings(*form, settings);
        }
        TMainForm form;
        restoreOperatorSettings(form, settings);
        // A floating bar shown before the main window would be stacked under it.
        for (DockingToolBar* bar : {form.ToolWindow971, form.ToolWindow972})
            QVERIFY2(!bar->isVisible(), qPrintable(bar->objectName()));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(form.size(), QSize(900, 400));
        QCOMPARE(form.dockWidgetArea(form.Toolbar), Qt::LeftDockWidgetArea);
        for (DockingToolBar* bar : {form.ToolWindow971, form.ToolWindow972, form.ToolWindow973}) {
            QVERIFY2(bar->isFloating(), qPrintable(bar->objectName()));
            QTRY_VERIFY2(bar->isVisible(), qPrintable(bar->objectName()));
            QTRY_VERIFY(bar->titleBar()->floatingLook());
            // A tool window of the main window, which keeps it above.
            QVERIFY(bar->windowFlags().testFlag(Qt::Tool));
            QCOMPARE(bar->windowHandle()->transientParent(), form.windowHandle());
        }
        QTRY_COMPARE(form.ToolWindow971->geometry(), floatingPlace);
        // Left where no screen is: back where the operator can take hold of it.
        QVERIFY(form.ToolWindowSet->isVisible());
        const QPoint caption = form.ToolWindowSet->mapToGlobal(QPoint(8, 8));
        QVERIFY2(QGuiApplication::screenAt(caption),
                 qPrintable(QStringLiteral("caption at %1, %2").arg(caption.x()).arg(caption.y())));
    }
};

QTEST_MAIN(OperatorSettingsTest)
#include "OperatorSettingsTest.moc"
