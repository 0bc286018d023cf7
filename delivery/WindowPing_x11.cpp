/*
 * Checks whether another program's window still handles its events, by sending it a _NET_WM_PING
 * message and waiting for the echo. Windows that cannot answer are sorted out first. The root
 * window has to be selected before the ping goes out, or a quick echo would be missed. Other
 * events that reach this connection during the wait are dropped.
 */
#include "delivery/WindowPing_x11.h"

#include "delivery/WindowProperty_x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <poll.h>
#include <unistd.h>

namespace kelvara {

namespace {

using Clock = std::chrono::steady_clock;

struct PingAtoms {
    Atom protocols;
    Atom ping;
};

bool takesPings(Display* display, Window target, const PingAtoms& atoms) {
    Atom* protocols = nullptr;
    int count = 0;
    // Zero means that the window has no protocol list, so there is nothing to free.
    if (!XGetWMProtocols(display, target, &protocols, &count)) {
        return false;
    }
    const bool found = std::find(protocols, protocols + count, atoms.ping) != protocols + count;
    XFree(protocols);
    return found;
}

// Whether `target` belongs to this process, whose event loop cannot answer while the
// calling thread waits.
bool isOwnWindow(Display* display, Window target) {
    const auto pid = singleItemProperty(display, target, "_NET_WM_PID", XA_CARDINAL);
    // A window without a process id counts as another program's.
    return pid && static_cast<pid_t>(*pid) == getpid();
}

// The stamp tells this echo from a late one to an earlier ping: while 5 is awaited, an echo
// carrying 4 is passed over.
bool isAnswer(const XEvent& event, const PingAtoms& atoms, long stamp) {
    return event.type == ClientMessage && event.xclient.message_type == atoms.protocols &&
           static_cast<Atom>(event.xclient.data.l[0]) == atoms.ping &&
           event.xclient.data.l[1] == stamp;
}

// Answers to pings go to the root window, where this connection listens meanwhile.
bool awaitAnswer(Display* display, const PingAtoms& atoms, long stamp, Clock::time_point deadline) {
    for (;;) {
        // Xlib may already hold events in its own queue, which poll on the socket would not
        // report, so the queue is emptied before each wait.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (isAnswer(event, atoms, stamp)) {
                return true;
            }
        }
        // Worked out anew on each pass, so unrelated events cannot prolong the wait; less than one
        // millisecond left truncates to 0 and ends it.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
}

} // namespace

bool pingWindow(Display* display, Window target, std::chrono::milliseconds timeout) {
    const PingAtoms atoms{XInternAtom(display, "WM_PROTOCOLS", False),
                          XInternAtom(display, "_NET_WM_PING", False)};
    if (!takesPings(display, target, atoms) || isOwnWindow(display, target)) {
        return false;
    }
    static long lastStamp = 0;
    const long stamp = ++lastStamp;
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);

    XClientMessageEvent ping{};
    ping.type = ClientMessage;
    ping.window = target;
    ping.message_type = atoms.protocols;
    ping.format = 32;
    ping.data.l[0] = static_cast<long>(atoms.ping);
    ping.data.l[1] = stamp;
    ping.data.l[2] = static_cast<long>(target);
    // With an empty event mask the X server delivers the message to the client that created the
    // window, whatever events it selected.
    XSendEvent(display, target, False, NoEventMask, reinterpret_cast<XEvent*>(&ping));
    XFlush(display);

    const bool answered = awaitAnswer(display, atoms, stamp, Clock::now() + timeout);
    XSelectInput(display, root, NoEventMask);
    XSync(display, True); // drops what else arrived at the root meanwhile
    return answered;
}

} // namespace kelvara
