#include "VirtualDesktop.h"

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
            XFree(data);
            if (count == 1) {
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("openbox did not start");
}

} // namespace kelvara::test
