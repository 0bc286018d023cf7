/*
 * Draws one widget in two looks, chosen by floating_: a grip of two bars while docked, a caption
 * while floating. setFloatingLook changes the flag, and the size hints and the painting follow it.
 * The close button exists only if asked for at construction, so the later code tests its pointer,
 * and resizeEvent places it where paintCaption then ends the text.
 */
#include "app/DockTitleBar.h"

#include <QDockWidget>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace kelvara {
namespace {

// The grip: two raised bars in a strip this wide, beside the window's 2-pixel border.
constexpr int kGripWidth = 11;

void paintRaisedBar(QPainter& painter, const QPalette& palette, int x, int top, int bottom) {
    painter.setPen(palette.color(QPalette::Light));
    painter.drawLine(x, top, x, bottom);
    painter.setPen(palette.color(QPalette::Dark));
    painter.drawLine(x + 1, top, x + 1, bottom);
}

} // namespace

DockTitleBar::DockTitleBar(QDockWidget* dock, bool closeButton, int leadingGap)
    : QWidget(dock), dock_(dock), leadingGap_(leadingGap) {
    if (!closeButton)
        return;
    closeButton_ = new QToolButton(this);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    closeButton_->setAutoRaise(true);
    closeButton_->setFocusPolicy(Qt::NoFocus);
    closeButton_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton_->setToolTip(tr("Close"));
    closeButton_->setAccessibleName(tr("Close"));
    // The bar starts with the docked look, which has no button; setFloatingLook shows it.
    closeButton_->hide();
    connect(closeButton_, &QToolButton::clicked, dock_, &QDockWidget::close);
}

void DockTitleBar::setFloatingLook(bool floating) {
    floating_ = floating;
    if (closeButton_)
        closeButton_->setVisible(floating);
    // Both calls are needed: the hints depend on floating_, so the layout must ask again, and the
    // new look must be painted even if the size stays.
    updateGeometry();
    update();
}

int DockTitleBar::captionHeight() const {
    return fontMetrics().height() + 4;
}

QSize DockTitleBar::sizeHint() const {
    // The grip asks for a width only: with a leading gap of 5 that is 16 pixels.
    if (!floating_)
        return {leadingGap_ + kGripWidth, 0};
    const int closeWidth = closeButton_ ? captionHeight() : 0;
    return {fontMetrics().horizontalAdvance(dock_->windowTitle()) + 8 + closeWidth,
            captionHeight()};
}

QSize DockTitleBar::minimumSizeHint() const {
    if (!floating_)
        return sizeHint();
    // Smaller than the hint, since paintCaption shortens a title that does not fit.
    return {closeButton_ ? captionHeight() + 8 : 8, captionHeight()};
}

void DockTitleBar::resizeEvent(QResizeEvent*) {
    if (!closeButton_)
        return;
    // At a height of 20 the button is 18 pixels square, with 1 pixel free above, below and to its
    // right, and its icon is 14.
    const int side = height() - 2;
    closeButton_->setGeometry(width() - side - 1, 1, side, side);
    closeButton_->setIconSize({side - 4, side - 4});
}

void DockTitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (floating_)
        paintCaption(painter);
    else
        paintGrip(painter);
}

void DockTitleBar::paintGrip(QPainter& painter) {
    const int top = 3;
    const int bottom = height() - 4;
    paintRaisedBar(painter, palette(), leadingGap_ + 4, top, bottom);
    paintRaisedBar(painter, palette(), leadingGap_ + 7, top, bottom);
}

void DockTitleBar::paintCaption(QPainter& painter) {
    painter.fillRect(rect(), palette().color(QPalette::Highlight));
    painter.setPen(palette().color(QPalette::HighlightedText));
    QRect text = rect().adjusted(4, 0, -4, 0);
    if (closeButton_)
        text.setRight(closeButton_->geometry().left() - 2);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(dock_->windowTitle(), Qt::ElideRight, text.width()));
}

} // namespace kelvara
