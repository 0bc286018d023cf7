// A window whose program does nothing but answer the window manager's ping: pinged beside
// the window under measurement, it shows what the display server and a machine busy with
// the office cost any program, so that the window's own share can be told from theirs.
//
// Usage: bench_idle_window (prints its window's id, then answers until it is ended)
#include <X11/Xlib.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Window window = XCreateSimpleWindow(display, root, 0, 0, 64, 64, 0, 0, 0);
    Atom pingAtom = XInternAtom(display, "_NET_WM_PING", False);
    XSetWMProtocols(display, window, &pingAtom, 1);
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("0x%lx\n", window);
    std::fflush(stdout);

    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ClientMessage || event.xclient.message_type != protocols ||
            static_cast<Atom>(event.xclient.data.l[0]) != pingAtom)
            continue;
        // The answer goes back to the root window, as the window manager expects it.
        event.xclient.window = root;
        XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
        XFlush(display);
    }
}
