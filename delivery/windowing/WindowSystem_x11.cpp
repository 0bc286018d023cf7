#include "delivery/WindowSystem.h"

#include "delivery/windowing/WindowProperty_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <unistd.h>

namespace kelvara {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

// While it lives, X errors of this connection (a window that closed while it was asked
// about) are dropped instead of ending the program; they are flushed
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

// The office names its windows' class after itself: "libreoffice" for documents (and
// for dialogs on its plain X11 interface), "soffice" for dialogs on its GTK interface.
bool isOfficeClass(const XClassHint& hint) {
    for (const char* name : {"libreoffice", "soffice"}) {
        if (hint.res_name && std::strcmp(hint.res_name, name) == 0) {
            return true;
        }
    }
    return false;
}

class X11WindowSystem : public WindowSystem {
public:
    X11WindowSystem() : display_(XOpenDisplay(nullptr)) {}

    FrontWindow windowInFront() override {
        if (!display_) {
            return FrontWindow::Unknown;
        }
        IgnoredXErrors ignored(display_.get());
        const Window front = windowInFrontId();
        if (front == None) {
            return FrontWindow::Unknown;
        }
        if (isOwnWindow(front)) {
            return FrontWindow::Own;
        }
        if (!isOfficeWindow(front)) {
            return FrontWindow::Other;
        }
        return isDialog(front) ? FrontWindow::OfficeDialog : FrontWindow::Office;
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
    Window windowInFrontId() {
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

    bool isOwnWindow(Window window) {
        const auto pid = singleItemProperty(display_.get(), window, "_NET_WM_PID", XA_CARDINAL);
        return pid && static_cast<pid_t>(*pid) == getpid();
    }

    bool isOfficeWindow(Window window) {
        XClassHint hint{};
        if (!XGetClassHint(display_.get(), window, &hint)) {
            return false;
        }
        const bool office = isOfficeClass(hint);
        XFree(hint.res_name);
        XFree(hint.res_class);
        return office;
    }

    // Dialogs stand above the window they belong to.
    bool isDialog(Window window) {
        Window owner = None;
        return XGetTransientForHint(display_.get(), window, &owner) && owner != None;
    }

    DisplayPtr display_;
};

} // namespace

std::unique_ptr<WindowSystem> makeWindowSystem() {
    return std::make_unique<X11WindowSystem>();
}

} // namespace kelvara
