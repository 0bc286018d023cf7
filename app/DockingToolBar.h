#pragma once

#include <QDockWidget>

class QBoxLayout;

namespace kelvara {

class DockTitleBar;

// A toolbar or tool window of the main window: a client of fixed size that the operator
// can drag out of its dock to float as a small captioned window, and dock again at the
// top, left or right edge. Double-clicking the grip or the caption toggles between
// floating and docked; a floating bar goes back to the place it last left. The caption
// shows only while the bar floats.
//
// Docked, the bar is its client plus a 2-pixel border and the grip on its left, so a
// client 32 pixels high makes a row of 36.
class DockingToolBar : public QDockWidget {
    Q_OBJECT
public:
    struct Options {
        bool closeButtonWhenFloating = false;
        // A toolbar whose buttons stand in a column while it is docked at a side.
        bool turnsAtSides = false;
        // Empty pixels before the grip, as a bar placed away from the start of its row.
        int leadingGap = 0;
    };

    DockingToolBar(const QString& name, const QString& caption, QWidget* client,
                   const Options& options, QWidget* parent);

    QWidget* client() const { return client_; }
    DockTitleBar* titleBar() const { return titleBar_; }

private:
    void onTopLevelChanged(bool floating);
    void applyLook(bool floating);
    void arrangeFor(Qt::DockWidgetArea area);
    void fitFrame();

    QWidget* client_;
    QWidget* frame_;
    QBoxLayout* frameLayout_;
    DockTitleBar* titleBar_;
    Options options_;
};

} // namespace kelvara
