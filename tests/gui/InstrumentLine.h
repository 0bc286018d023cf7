#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QtTest>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace kelvara::test {

// A pseudo-terminal standing in for the cable to an instrument on COM1: the program
// opens the slave (COM1 is pointed at it for as long as this lives), the test plays the
// instrument on the master.
class InstrumentLine {
public:
    InstrumentLine() {
        char name[128];
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        termios tio{};
        ::tcgetattr(slave_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(slave_, TCSANOW, &tio);
        ::setenv("KELVARA_COM1", name, 1);
    }
    ~InstrumentLine() {
        ::unsetenv("KELVARA_COM1");
        hangUp();
    }

    // The instrument's end, for writers on other threads.
    int master() const { return master_; }

    // Pulls the cable: both ends close, and the program's end reads as hung up.
    void hangUp() {
        if (master_ >= 0)
            ::close(master_);
        if (slave_ >= 0)
            ::close(slave_);
        master_ = slave_ = -1;
    }
    InstrumentLine(const InstrumentLine&) = delete;
    InstrumentLine& operator=(const InstrumentLine&) = delete;

    void send(const QByteArray& bytes) const {
        QVERIFY(::write(master_, bytes.constData(), static_cast<size_t>(bytes.size())) ==
                bytes.size());
    }

    // What the program has sent, collected until `count` bytes have come or `waitMs`
    // has passed, while the program's events keep being handled.
    QByteArray receive(int count, int waitMs = 5000) const {
        QByteArray bytes;
        QDeadlineTimer deadline(waitMs);
        while (bytes.size() < count && !deadline.hasExpired()) {
            pollfd in = {master_, POLLIN, 0};
            if (::poll(&in, 1, 10) == 1) {
                char chunk[256];
                const ssize_t n = ::read(master_, chunk, sizeof chunk);
                if (n > 0)
                    bytes.append(chunk, static_cast<int>(n));
            }
            QCoreApplication::processEvents();
        }
        return bytes;
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

} // namespace kelvara::test
