// The instrument's end on Windows: "COM2", which the test set-up links to "COM1"
// (under Wine: two pseudo-terminals joined by a relay).
#include "InstrumentEnd.h"

#include <stdexcept>
#include <windows.h>

namespace kelvara::test {

namespace {

class ComPortEnd : public InstrumentEnd {
public:
    ComPortEnd() {
        handle_ = ::CreateFileA("COM2", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                nullptr);
        if (handle_ == INVALID_HANDLE_VALUE)
            throw std::runtime_error("COM2 does not open: map it to the instrument's end");
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = 50;
        timeouts.ReadTotalTimeoutConstant = 1000;
        ::SetCommTimeouts(handle_, &timeouts);
        ::PurgeComm(handle_, PURGE_RXCLEAR | PURGE_TXCLEAR);
    }
    ~ComPortEnd() override { ::CloseHandle(handle_); }

    void send(const std::string& bytes) override {
        DWORD written = 0;
        if (!::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                         nullptr) ||
            written != bytes.size())
            throw std::runtime_error("write to COM2 failed");
    }

    std::string receive(std::size_t count) override {
        std::string bytes(count, '\0');
        DWORD read = 0;
        ::ReadFile(handle_, &bytes[0], static_cast<DWORD>(count), &read, nullptr);
        bytes.resize(read);
        return bytes;
    }

    // The line belongs to the relay outside the test, which the test cannot stop.
    bool hangUp() override { return false; }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

} // namespace

std::unique_ptr<InstrumentEnd> makeInstrumentEnd() {
    return std::make_unique<ComPortEnd>();
}

} // namespace kelvara::test
