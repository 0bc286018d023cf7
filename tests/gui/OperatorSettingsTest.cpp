// The window's size, place and bars come back from the saved settings: a bar floating
// where the operator left it, another docked at a side, a hidden one still hidden.
#include "app/OperatorSettings.h"
#include "ShownWindow.h"
#include "app/DockTitleBar.h"
#include "app/DockingToolBar.h"
#include "app/MainForm.h"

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
            form->ToolWindow972->setFloating(true);
            form->ToolWindow972->move(form->ToolWindow972->pos() + QPoint(40, 30));
            QTRY_VERIFY(form->ToolWindow972->titleBar()->floatingLook());
            floatingPlace = form->ToolWindow972->geometry();
            form->ToolWindow973->setFloating(true);
            form->ToolWindow973->hide();
            saveOperatorSettings(*form, settings);
        }
        auto form = test::makeShownWindow<TMainForm>();
        QVERIFY(form);
        restoreOperatorSettings(*form, settings);
        QTRY_COMPARE(form->size(), QSize(900, 400));
        QCOMPARE(form->dockWidgetArea(form->Toolbar), Qt::LeftDockWidgetArea);
        QVERIFY(form->ToolWindow972->isFloating());
        QTRY_VERIFY(form->ToolWindow972->titleBar()->floatingLook());
        QTRY_COMPARE(form->ToolWindow972->geometry(), floatingPlace);
        QVERIFY(!form->ToolWindow973->isVisible());
        QCOMPARE(form->dockWidgetArea(form->ToolWindow971), Qt::TopDockWidgetArea);
    }
};

QTEST_MAIN(OperatorSettingsTest)
#include "OperatorSettingsTest.moc"
