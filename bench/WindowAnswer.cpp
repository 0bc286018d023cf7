// How promptly a window's program answers while it works: pings the window (the window
// manager's _NET_WM_PING, which a program answers from its event loop) one after the
// other for a while, and prints the longest and the 99th-percentile round trip in ms.
//
// Usage: bench_window_answer WINDOW_ID SECONDS (SIGTERM ends it early, with the figures)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t stopped = 0;

void stop(int) {
    stopped = 1;
}

// Sends one ping and waits for its answer, which comes back to the root window; the
// round trip in ms, or a negative number when none came within `timeout`.
double ping(Display* display, Window target, Atom protocols, Atom pingAtom, long stamp,
            std::chrono::milliseconds timeout) {
    XClientMessageEvent event{};
    event.type = ClientMessage;
    event.window = target;
    event.message_type = protocols;
    event.format = 32;
    event.data.l[0] = static_cast<long>(pingAtom);
    event.data.l[1] = stamp;
    event.data.l[2] = static_cast<long>(target);
    const auto sent = Clock::now();
    XSendEvent(display, target, False, NoEventMask, reinterpret_cast<XEvent*>(&event));
    XFlush(display);
    const auto deadline = sent + timeout;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent answer;
            XNextEvent(display, &answer);
            if (answer.type == ClientMessage && answer.xclient.message_type == protocols &&
                answer.xclient.data.l[1] == stamp) {
                return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return -1;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WINDOW_ID SECONDS\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const Window target = std::strtoul(argv[1], nullptr, 0);
    const auto duration = std::chrono::duration<double>(std::atof(argv[2]));
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom pingAtom = XInternAtom(display, "_NET_WM_PING", False);
    // Programs answer to the root window, some for structure, some for substructure events.
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask | SubstructureNotifyMask);

    std::vector<double> trips;
    int unanswered = 0;
    const auto end = Clock::now() + duration;
    std::signal(SIGTERM, stop);
    for (long stamp = 1; Clock::now() < end && !stopped; ++stamp) {
        const double trip =
            ping(display, target, protocols, pingAtom, stamp, std::chrono::milliseconds(10000));
        if (trip < 0) {
            ++unanswered;
        } else {
            trips.push_back(trip);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::sort(trips.begin(), trips.end());
    const double longest = trips.empty() ? 0 : trips.back();
    const double p99 = trips.empty() ? 0 : trips[trips.size() * 99 / 100];
    std::printf("%zu %.1f %.1f %d\n", trips.size(), longest, p99, unanswered);
    XCloseDisplay(display);
    return 0;
}
