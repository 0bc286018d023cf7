#pragma once

#include <QWidget>
#include <QtTest>

#include <memory>
#include <utility>

namespace kelvara::test {

// Shows a window and waits until the platform has exposed it, so that its geometry,
// its bars and the events sent to it are those of a window on screen. False if it
// never appeared.
inline bool showExposed(QWidget& window) {
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// A new window made from `args`, shown and exposed; null if it never appeared.
template <class Window, class... Args> std::unique_ptr<Window> makeShownWindow(Args&&... args) {
    auto window = std::make_unique<Window>(std::forward<Args>(args)...);
    return showExposed(*window) ? std::move(window) : nullptr;
}

} // namespace kelvara::test
