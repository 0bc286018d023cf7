#include "delivery/WindowSystem.h"

#include "delivery/WindowPing_x11.h"
#include "delivery/WindowProperty_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace kelvara {

namespace {

constexpr std::chrono::milliseconds kKeyReceiptTimeout{1000};

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

// While it lives, X errors of this connection (a window that closed between the
// question and the post) are dropped instead of ending the program; they are flushed
// out before the previous handler comes back.
class IgnoredXErrors {
public:
    explicit IgnoredXErrors(Display* display)
        : display_(display), previous_(XSetErrorHandler(ignoreError)) {}
    ~IgnoredXErrors() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    IgnoredXErrors(const IgnoredXErrors&) = delete;
    IgnoredXErrors& operator=(const IgnoredXErrors&) = delete;

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*);
};

KeySym keySymOf(NavigationKey key) {
    switch (key) {
    case NavigationKey::Return:
        return XK_Return;
    case NavigationKey::Tab:
        return XK_Tab;
    case NavigationKey::Right:
        return XK_Right;
    case NavigationKey::Left:
        return XK_Left;
    }
    return NoSymbol;
}

class X11WindowSystem : public WindowSystem {
public:
    X11WindowSystem() : display_(XOpenDisplay(nullptr)) {}

    void postKey(NavigationKey key) override {
        if (!display_) {
            return;
        }
        IgnoredXErrors ignored(display_.get());
        const Window target = windowInFront();
        if (target == None) {
            return;
        }
        const KeyCode code = XKeysymToKeycode(display_.get(), keySymOf(key));
        sendKeyEvent(target, KeyPress, code);
        sendKeyEvent(target, KeyRelease, code);
        // The spreadsheet takes values by another road than keys: the next value must
        // not overtake this key, so wait until the window has taken it.
        pingWindow(display_.get(), target, kKeyReceiptTimeout);
    }

    void beep() override {
        if (display_) {
            XBell(display_.get(), 0);
            XFlush(display_.get());
        }
    }

private:
    // The window that the user works in: the window manager's active window when it
    // names one, otherwise the window with the keyboard focus.
    Window windowInFront() {
        if (const Window active = activeWindow(); active != None) {
            return active;
        }
        Window focus = None;
        int revertTo = 0;
        XGetInputFocus(display_.get(), &focus, &revertTo);
        return focus == PointerRoot ? None : focus;
    }

    Window activeWindow() {
        Display* display = display_.get();
        return singleItemProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW",
                                  XA_WINDOW)
            .value_or(None);
    }

    // Synthetic key events go straight to the target, in order; XTest would route them
    // through the focus and loses back-to-back keys in some programs.
    void sendKeyEvent(Window target, int type, KeyCode code) {
        Display* display = display_.get();
        XKeyEvent event{};
        event.type = type;
        event.display = display;
        event.window = target;
        event.root = DefaultRootWindow(display);
        event.subwindow = None;
        event.time = CurrentTime;
        event.same_screen = True;
        event.keycode = code;
        event.state = 0;
        XSendEvent(display, target, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&event));
    }

    DisplayPtr display_;
};

} // namespace

std::unique_ptr<WindowSystem> makeWindowSystem() {
    return std::make_unique<X11WindowSystem>();
}

} // namespace kelvara
