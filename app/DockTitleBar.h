#pragma once

#include <QWidget>

class QDockWidget;
class QToolButton;

namespace kelvara {

// The title bar of a DockingToolBar. Docked, it is the grip along the left edge by
// which the operator drags the bar out; floating, it is the caption bar with the
// caption and, where the bar allows it, a close button. Mouse presses, drags and
// double-clicks that it does not use go on to the dock widget, which moves, floats
// and docks the bar.
class DockTitleBar : public QWidget {
    Q_OBJECT
public:
    DockTitleBar(QDockWidget* dock, bool closeButton, int leadingGap);

    void setFloatingLook(bool floating);
    bool floatingLook() const { return floating_; }
    QToolButton* closeButton() const { return closeButton_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintGrip(QPainter& painter);
    void paintCaption(QPainter& painter);
    int captionHeight() const;

    QDockWidget* dock_;
    QToolButton* closeButton_ = nullptr;
    int leadingGap_;
    bool floating_ = false;
};

} // namespace kelvara
