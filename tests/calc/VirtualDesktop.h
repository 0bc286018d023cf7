#pragma once

#include "TestProcess.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace kelvara::test {

// A private X display (Xvfb) with a window manager (openbox), which Calc needs for a
// dependable keyboard focus. DISPLAY points at it while it lives; both processes end
// with it.
class VirtualDesktop {
public:
    VirtualDesktop() {
        int fds[2];
        if (pipe(fds) != 0) {
            throw std::runtime_error("pipe failed");
        }
        // -displayfd: Xvfb picks a free display and writes its number once it serves.
        xvfb_ = OwnedProcess(
            {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
            fds[1]);
        close(fds[1]);
        const std::string number = readLine(fds[0]);
        close(fds[0]);
        if (number.empty()) {
            throw std::runtime_error("Xvfb did not start");
        }
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        unsetenv("SESSION_MANAGER");
        openbox_ = OwnedProcess({"openbox", "--sm-disable"});
        awaitWindowManager();
    }

    const std::string& display() const { return display_; }

private:
    static std::string readLine(int fd) {
        std::string line;
        char c = 0;
        while (read(fd, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }

    // Waits until the window manager has announced itself on the root window.
    void awaitWindowManager();

    // Xvfb is declared first so that it ends last, after the window manager.
    OwnedProcess xvfb_;
    OwnedProcess openbox_;
    std::string display_;
};

// A window of this process, which the window system takes for the program's own (its
// _NET_WM_PID is this process), as the operator's click on Kelvara's window brings it in
// front of the office. Closed when this goes.
class OwnWindow {
public:
    OwnWindow();
    ~OwnWindow();
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;

    // Activates the window through the window manager and waits until it is in front.
    void toFront();

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

} // namespace kelvara::test
