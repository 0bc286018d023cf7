#pragma once

#include <memory>
#include <string>

namespace kelvara::test {

// The far end of the cable: the test plays the instrument here while the program
// under test opens "COM1".
class InstrumentEnd {
public:
    virtual ~InstrumentEnd() = default;
    // Sends bytes to the program.
    virtual void send(const std::string& bytes) = 0;
    // What the program sent, waiting up to a second for `count` bytes.
    virtual std::string receive(std::size_t count) = 0;
    // Hangs the line up, as when the cable is pulled. False where that cannot be done.
    virtual bool hangUp() = 0;
};

// A new line whose other end is "COM1".
std::unique_ptr<InstrumentEnd> makeInstrumentEnd();

} // namespace kelvara::test
