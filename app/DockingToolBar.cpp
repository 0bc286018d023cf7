#include "app/DockingToolBar.h"

#include "app/DockTitleBar.h"

#include <QBoxLayout>

namespace kelvara {
namespace {

constexpr int kBorder = 2;

QDockWidget::DockWidgetFeatures featuresFor(bool closable, bool floating) {
    QDockWidget::DockWidgetFeatures features =
        QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;
    if (closable)
        features |= QDockWidget::DockWidgetClosable;
    // Docked, the grip stands along the left edge; floating, the caption runs on top.
    if (!floating)
        features |= QDockWidget::DockWidgetVerticalTitleBar;
    return features;
}

} // namespace

DockingToolBar::DockingToolBar(const QString& name, const QString& caption, QWidget* client,
                               const Options& options, QWidget* parent)
    : QDockWidget(caption, parent), client_(client), options_(options) {
    setObjectName(name);
    setAllowedAreas(Qt::TopDockWidgetArea | Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    frame_ = new QWidget(this);
    frameLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, frame_);
    frameLayout_->addWidget(client_);
    setWidget(frame_);

    titleBar_ = new DockTitleBar(this, options.closeButtonWhenFloating, options.leadingGap);
    setTitleBarWidget(titleBar_);
    applyLook(false);

    connect(this, &QDockWidget::topLevelChanged, this, &DockingToolBar::onTopLevelChanged);
    connect(this, &QDockWidget::dockLocationChanged, this, &DockingToolBar::arrangeFor);
}

void DockingToolBar::onTopLevelChanged(bool floating) {
    if (!floating) {
        // At once, so that the dock lays the bar out with its docked size.
        applyLook(false);
        return;
    }
    // Qt announces floating while the bar still holds its place in the dock; taking the
    // caption's size then would make the main window grow by the caption's height.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isFloating())
                applyLook(true);
        },
        Qt::QueuedConnection);
}

void DockingToolBar::applyLook(bool floating) {
    setFeatures(featuresFor(options_.closeButtonWhenFloating, floating));
    titleBar_->setFloatingLook(floating);
    // The grip takes the place of the left border while docked.
    frameLayout_->setContentsMargins(floating ? kBorder : 0, kBorder, kBorder, kBorder);
    if (floating)
        arrangeFor(Qt::TopDockWidgetArea);
    fitFrame();
    if (floating)
        adjustSize();
}

void DockingToolBar::fitFrame() {
    const QSize size = frameLayout_->totalSizeHint();
    if (!isFloating()) {
        // Fixed before the first show, when layouts have not run yet, so that the
        // window's opening size already counts the exact row heights.
        frame_->setFixedSize(size);
        return;
    }
    // While the bar floats, Qt measures the room it would need in a dock from its
    // current minimum size, caption included. A window at its smallest height has no
    // room for that, so the floating bar claims almost no minimum (0 would mean "the
    // layout's minimum") and keeps its size by its size hint.
    frame_->setMinimumSize(1, 1);
    frame_->setMaximumSize(size);
}

void DockingToolBar::arrangeFor(Qt::DockWidgetArea area) {
    auto* buttons = qobject_cast<QBoxLayout*>(client_->layout());
    if (!options_.turnsAtSides || !buttons)
        return;
    const bool atSide = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    buttons->setDirection(atSide ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    client_->adjustSize();
    fitFrame();
}

} // namespace kelvara
