/*
 * Talks to the X server through Xlib to learn when a window manager is running and to give the
 * test process a window that can be brought forward. The wait uses a short-lived connection, while
 * each OwnWindow keeps its own connection until it is destroyed. OwnWindow opens whatever display
 * DISPLAY names, so a VirtualDesktop must be set up first for the window to appear there.
 * Activation runs xdotool as a separate client, which knows the window only by its id.
 */
#include "VirtualDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kelvara::test {

void VirtualDesktop::awaitWindowManager() {
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(display_.c_str()),
                                                        XCloseDisplay);
    if (!display) {
        throw std::runtime_error("cannot open display " + display_);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        // With only-if-exists set this gives None until some client has created the name, so it is
        // looked up afresh on each round.
        const Atom check = XInternAtom(display.get(), "_NET_SUPPORTING_WM_CHECK", True);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (check != None &&
            XGetWindowProperty(display.get(), DefaultRootWindow(display.get()), check, 0, 1, False,
                               AnyPropertyType, &type, &format, &count, &remaining,
                               &data) == Success &&
            data) {
            // Xlib hands out a buffer even for a property of no items, so it is freed before the
            // count decides.
            XFree(data);
            if (count == 1) {
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("openbox did not start");
}

struct OwnWindow::Connection {
    std::unique_ptr<Display, int (*)(Display*)> display{XOpenDisplay(nullptr), XCloseDisplay};
    Window window = None;
};

OwnWindow::OwnWindow() : connection_(std::make_unique<Connection>()) {
    Display* display = connection_->display.get();
    // A throw here skips ~OwnWindow, which would use the null display; unique_ptr does not call
    // XCloseDisplay on null either.
    if (!display) {
        throw std::runtime_error("cannot open the display for a window of the program's own");
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320, 120,
                                              0, 0, WhitePixel(display, 0));
    connection_->window = window;
    XStoreName(display, window, "Kelvara stand-in");
    // Xlib reads format 32 data as an array of long, even where long has 64 bits, so an int would
    // not do.
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapWindow(display, window);
    // Waits until the server has handled the requests, as xdotool looks for the window over
    // another connection.
    XSync(display, False);
}

OwnWindow::~OwnWindow() {
    XDestroyWindow(connection_->display.get(), connection_->window);
    XSync(connection_->display.get(), False);
}

void OwnWindow::toFront() {
    const std::string id = std::to_string(connection_->window);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The window manager takes the window on a little after it is mapped.
    for (;;) {
        try {
            runProgram({"xdotool", "windowactivate", "--sync", id});
            // xdotool prints the id and a newline, so id 4194305 has to come back as "4194305\n".
            if (runProgram({"xdotool", "getactivewindow"}) == id + "\n") {
                return;
            }
        } catch (const std::runtime_error&) {
            if (std::chrono::steady_clock::now() > deadline) {
                // Past the deadline the xdotool failure itself goes to the caller; before it, a
                // failure only means another try.
                throw;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("the program's window did not come to the front");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace kelvara::test
