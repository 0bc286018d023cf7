// The instrument's end on POSIX: the master of a pseudo-terminal pair whose slave
// "COM1" names through KELVARA_COM1.
#include "InstrumentEnd.h"
#include "PseudoTerminal.h"

#include <chrono>
#include <cstdlib>
#include <poll.h>

namespace kelvara::test {

namespace {

class PseudoTerminalEnd : public InstrumentEnd {
public:
    // pty_ already exists when this body runs, so its path is known. The variable must be set
    // before the program opens "COM1", so this end has to be made first.
    PseudoTerminalEnd() { ::setenv("KELVARA_COM1", pty_.path().c_str(), 1); }
    ~PseudoTerminalEnd() override { ::unsetenv("KELVARA_COM1"); }

    void send(const std::string& bytes) override { pty_.send(bytes); }

    std::string receive(std::size_t count) override {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        // Polling in 50 ms slices keeps the deadline checked while the line is silent. The result
        // may be short after a second, or longer than asked: with 10 bytes pending, a count of 3
        // can return all 10.
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd in = {pty_.master(), POLLIN, 0};
            if (::poll(&in, 1, 50) != 1)
                continue;
            char chunk[256];
            const ssize_t n = ::read(pty_.master(), chunk, sizeof chunk);
            if (n > 0)
                bytes.append(chunk, static_cast<std::size_t>(n));
        }
        return bytes;
    }

    bool hangUp() override {
        pty_.closeMaster();
        return true;
    }

private:
    PseudoTerminal pty_;
};

} // namespace

std::unique_ptr<InstrumentEnd> makeInstrumentEnd() {
    return std::make_unique<PseudoTerminalEnd>();
}

} // namespace kelvara::test
