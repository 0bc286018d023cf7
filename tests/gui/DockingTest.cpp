// The toolbars and tool windows: floating, docking at the top and the sides, the
// caption and the close button.
#include "ShownWindow.h"
#include "app/DockTitleBar.h"
#include "app/DockingToolBar.h"
#include "app/LogView.h"
#include "app/MainForm.h"

#include <QToolButton>
#include <QtTest>

using namespace kelvara;

namespace {

// Drags with the left button from `grip` (a point of `handle`) to the global point
// `target`, in small steps, as an operator's mouse would.
void drag(QWidget* handle, QPoint grip, QPoint target) {
    // The start is taken as a global point before the press, because the handle may move with its
    // bar during the drag and its own coordinates would shift with it.
    const QPoint start = handle->mapToGlobal(grip);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    constexpr int steps = 20;
    // Step i lies i twentieths of the way along. For a target 200 right and 100 down of the start,
    // step 1 is at (10, 5) and step 20 is exactly the target. Each point is mapped back through
    // the handle's position at that moment.
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(handle, handle->mapFromGlobal(start + (target - start) * i / steps));
    // The release point is mapped afresh, since the handle may no longer be where the press found
    // it.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(target));
}

} // namespace

// Each test works on a main window of its own, built by init() and destroyed by cleanup(), so a
// bar that one test moved or closed is back at its opening place in the next. The pixel values
// expected below depend on that opening layout.
class DockingTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        form_ = test::makeShownWindow<TMainForm>();
        // A failed check in init() makes Qt Test skip the test function, so no test runs on a null
        // window.
        QVERIFY(form_);
    }
    void cleanup() { form_.reset(); }

    // The name finds the bar by its object name and the caption is its window title. The two
    // differ for ToolWindow971 and ToolWindow972, so neither can stand in for the other.
    void barsFloatWithTheirCaptionAndDockBack_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("closable");
        QTest::newRow("Toolbar") << "Toolbar"
                                 << "Toolbar" << false;
        QTest::newRow("ToolWindow971") << "ToolWindow971"
                                       << "ToolWindowCom" << false;
        QTest::newRow("Toolbar971") << "Toolbar971"
                                    << "Toolbar971" << false;
        QTest::newRow("ToolWindow972") << "ToolWindow972"
                                       << "ToolWindowCol" << false;
        QTest::newRow("ToolWindow973") << "ToolWindow973"
                                       << "ToolWindow973" << true;
        QTest::newRow("ToolWindowSet") << "ToolWindowSet"
                                       << "ToolWindowSet" << false;
    }

    // Docked: no caption, a grip on the left. Floating: a window of its own with the
    // caption on top and, on ToolWindow973 only, a close button. Docking again puts
    // it back in its row at its place.
    void barsFloatWithTheirCaptionAndDockBack() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, closable);
        auto* bar = form_->findChild<DockingToolBar*>(name);
        QVERIFY(bar);
        // Kept for the last comparison: docking back must restore this exact rectangle, not just
        // the area.
        const QRect docked = bar->geometry();
        QCOMPARE(bar->windowTitle(), caption);
        QCOMPARE(form_->dockWidgetArea(bar), Qt::TopDockWidgetArea);
        QCOMPARE(bar->allowedAreas(),
                 Qt::TopDockWidgetArea | Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        QVERIFY(!bar->titleBar()->floatingLook());
        // At the left edge and as high as the bar, the title bar is an upright grip here, not a
        // caption across the top.
        QCOMPARE(bar->titleBar()->geometry().left(), 0);
        QCOMPARE(bar->titleBar()->height(), bar->height());

        bar->setFloating(true);
        QVERIFY(bar->isWindow());
        QVERIFY(bar->windowFlags().testFlag(Qt::Tool));
        // Waited for, as the look may change only after the event loop has run; after docking
        // again it is expected at once.
        QTRY_VERIFY(bar->titleBar()->floatingLook());
        // Taking a bar out must not shrink or grow the main window.
        QCOMPARE(form_->size(), QSize(523, 134));
        QVERIFY(bar->titleBar()->isVisible());
        // The caption has the same margin on both sides: its x counted twice plus its width fills
        // the bar.
        QCOMPARE(bar->titleBar()->width() + 2 * bar->titleBar()->x(), bar->width());
        QVERIFY(bar->titleBar()->height() >= bar->fontMetrics().height());
        QCOMPARE(bar->features().testFlag(QDockWidget::DockWidgetClosable), closable);
        // A bar may have no close button at all, so the pointer is tested before its visibility.
        // Both no button and a hidden one count as not closable.
        QCOMPARE(bar->titleBar()->closeButton() && bar->titleBar()->closeButton()->isVisible(),
                 closable);
        QVERIFY(bar->client()->isVisible());

        bar->setFloating(false);
        QVERIFY(!bar->isWindow());
        QCOMPARE(form_->dockWidgetArea(bar), Qt::TopDockWidgetArea);
        QVERIFY(!bar->titleBar()->floatingLook());
        QTRY_COMPARE(bar->geometry(), docked);
        if (closable)
            QVERIFY(!bar->titleBar()->closeButton()->isVisible());
    }

    void doubleClickOnTheGripOrCaptionTogglesFloating() {
        DockingToolBar* bar = form_->ToolWindow972;
        const QRect docked = bar->geometry();
        // While docked, (5, 10) falls on the grip at the left; once floating, the second double
        // click at (20, 5) falls on the caption along the top.
        QTest::mouseDClick(bar->titleBar(), Qt::LeftButton, {}, QPoint(5, 10));
        QVERIFY(bar->isFloating());
        QTRY_VERIFY(bar->titleBar()->floatingLook());
        QTest::mouseDClick(bar->titleBar(), Qt::LeftButton, {}, QPoint(20, 5));
        QVERIFY(!bar->isFloating());
        QTRY_COMPARE(bar->geometry(), docked);
    }

    // The window at its opening size, with no height to spare, still takes a bar back.
    void operatorDragsABarOutAndBackIntoItsRow() {
        DockingToolBar* bar = form_->ToolWindow973;
        const QRect docked = bar->geometry();
        // A y of 300 is far below the window, which is 134 high, so the bar is dropped clear of
        // the dock areas and stays floating.
        drag(bar->titleBar(), QPoint(5, 20), form_->mapToGlobal(QPoint(340, 300)));
        QVERIFY(bar->isFloating());
        QTRY_VERIFY(bar->titleBar()->floatingLook());
        QCOMPARE(form_->size(), QSize(523, 134));
        // The neighbour in the row neither moves nor widens into the gap.
        QCOMPARE(form_->ToolWindow972->geometry(), QRect(0, 36, 337, 40));

        // The row spans y 36 to 75 and the neighbour ends at x 336, so (470, 50) is inside the
        // row, in the gap the bar left.
        drag(bar->titleBar(), QPoint(20, 5), form_->mapToGlobal(QPoint(470, 50)));
        QTRY_VERIFY(!bar->isFloating());
        QTRY_COMPARE(bar->geometry(), docked);
        QCOMPARE(form_->size(), QSize(523, 134));
        QCOMPARE(form_->Memo1->height(), 1);
    }

    void closeButtonHidesTheFloatingWindow() {
        DockingToolBar* bar = form_->ToolWindow973;
        bar->setFloating(true);
        // The click must wait until the button is on screen, which may be later than the call that
        // floats the bar.
        QTRY_VERIFY(bar->titleBar()->closeButton()->isVisible());
        QTest::mouseClick(bar->titleBar()->closeButton(), Qt::LeftButton);
        QVERIFY(!bar->isVisible());
    }

    // Beside a top dock of 485 pixels Qt refuses side docks in the 523-pixel window, so
    // the window is widened first.
    void toolbarTurnsToAColumnAtTheSidesAndBackAtTheTop() {
        form_->resize(900, 400);
        DockingToolBar* bar = form_->Toolbar;
        form_->addDockWidget(Qt::LeftDockWidgetArea, bar);
        QCOMPARE(form_->dockWidgetArea(bar), Qt::LeftDockWidgetArea);
        // Five cells of 48 by 32 stacked: the client is 48 wide and 160 high. At the top the same
        // five lie side by side, 240 by 32.
        QTRY_COMPARE(bar->client()->size(), QSize(48, 5 * 32));
        QTRY_COMPARE(bar->geometry().topLeft(), QPoint(0, 116));

        form_->addDockWidget(Qt::RightDockWidgetArea, bar);
        QCOMPARE(form_->dockWidgetArea(bar), Qt::RightDockWidgetArea);
        // QRect::right() is left + width - 1, so a bar flush with the window's edge ends at width
        // - 1.
        QTRY_COMPARE(bar->geometry().right(), form_->width() - 1);

        form_->addDockWidget(Qt::TopDockWidgetArea, bar);
        QTRY_COMPARE(bar->client()->size(), QSize(5 * 48, 32));
        QTRY_COMPARE(bar->height(), 36);
    }

    void toolWindowKeepsItsClientAtASide() {
        form_->resize(900, 400);
        DockingToolBar* bar = form_->ToolWindow973;
        form_->addDockWidget(Qt::RightDockWidgetArea, bar);
        QCOMPARE(form_->dockWidgetArea(bar), Qt::RightDockWidgetArea);
        // Unlike Toolbar, this client is not rearranged at a side. The bar adds 13 pixels to its
        // width, 161 in all.
        QCOMPARE(bar->client()->size(), QSize(148, 36));
        QCOMPARE(bar->width(), 148 + 13);
    }

private:
    std::unique_ptr<TMainForm> form_;
};

QTEST_MAIN(DockingTest)
#include "DockingTest.moc"
