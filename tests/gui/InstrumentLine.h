#pragma once

#include "PseudoTerminal.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QtTest>

#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace kelvara::test {

// A pseudo-terminal standing in for the cable to an instrument on COM1: the program
// opens the slave (COM1 is pointed at it for as long as this lives), the test plays the
// instrument on the master. The environment is changed under Qt's lock: the window's
// threads read it as they start.
class InstrumentLine {
public:
    InstrumentLine() { qputenv("KELVARA_COM1", QByteArray::fromStdString(line_.path())); }
    ~InstrumentLine() { qunsetenv("KELVARA_COM1"); }

    // The instrument's end, for writers on other threads.
    int master() const { return line_.master(); }

    // Pulls the cable: both ends close, and the program's end reads as hung up.
    void hangUp() {
        line_.closeMaster();
        line_.closeSlave();
    }

    void send(const QByteArray& bytes) const {
        QVERIFY(::write(master(), bytes.constData(), static_cast<size_t>(bytes.size())) ==
                bytes.size());
    }

    // What the program has sent, collected until `count` bytes have come or `waitMs`
    // has passed, while the program's events keep being handled.
    QByteArray receive(int count, int waitMs = 5000) const {
        QByteArray bytes;
        QDeadlineTimer deadline(waitMs);
        while (bytes.size() < count && !deadline.hasExpired()) {
            pollfd in = {master(), POLLIN, 0};
            if (::poll(&in, 1, 10) == 1) {
                char chunk[256];
                const ssize_t n = ::read(master(), chunk, sizeof chunk);
                if (n > 0)
                    bytes.append(chunk, static_cast<int>(n));
            }
            QCoreApplication::processEvents();
        }
        return bytes;
    }

private:
    PseudoTerminal line_;
};

} // namespace kelvara::test
