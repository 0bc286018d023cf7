#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kelvara {

// Line settings, numbered as the platform's line-settings record expects them.
enum class TParity : std::uint8_t { none = 0, odd = 1, even = 2, mark = 3, space = 4 };
enum class TStopBits : std::uint8_t { s1 = 0, s1_5 = 1, s2 = 2 };

struct LineSettings {
    unsigned long baud = 19200;
    std::uint8_t byteSize = 8;
    TParity parity = TParity::none;
    TStopBits stopBits = TStopBits::s1;
};

// A read of up to N bytes ends when N bytes have arrived, when more than
// `interval` ms pass between two bytes once the first has arrived, or when
// multiplier * N + constant ms have passed since it began.
struct ReadTimeouts {
    std::uint32_t interval = 0;
    std::uint32_t multiplier = 0;
    std::uint32_t constant = 0;
};

// Which step of a two-step configuration (read the device's current values,
// then write them back changed) failed, with the system's error code.
struct ConfigResult {
    enum Step { ok, readFailed, writeFailed } step = ok;
    int errorCode = 0;
};

struct ReadResult {
    enum Outcome { data, woken, failed } outcome = data;
    std::size_t count = 0; // bytes read when outcome is data (may be 0)
    int errorCode = 0;     // when outcome is failed
};

// One open serial device. A read may be pending on the receive thread while the
// main thread writes, reconfigures or wakes it; everything else is main-thread only.
// Closing is destruction.
class SerialDevice {
public:
    virtual ~SerialDevice() = default;

    virtual ConfigResult configureLine(const LineSettings& settings) = 0;
    virtual ConfigResult configureReadTimeouts(const ReadTimeouts& timeouts) = 0;
    // Asks for input and output queues of the given sizes; the error code, 0 on success.
    virtual int setQueueSizes(std::uint32_t inputSize, std::uint32_t outputSize) = 0;
    // Drops whatever waits in both queues.
    virtual void purge() = 0;

    // Receive thread: reads up to `size` bytes under the read time-outs. Ends early,
    // as `woken`, once wakeRead() has been called; from then on every read does.
    virtual ReadResult read(char* buffer, std::size_t size) = 0;
    // Main thread: wakes a pending read and every later one.
    virtual void wakeRead() = 0;
    // Main thread: sends the bytes and returns once they have left; the error code, 0 on success.
    // A line that takes nothing for kWriteLimit (its flow control held, an adapter that hangs)
    // fails the write with the system's time-out code rather than holding the caller.
    virtual int write(const char* data, std::size_t count) = 0;

    static constexpr std::chrono::milliseconds kWriteLimit{2000};
};

// Why a device did not open, for the operator's eyes: the status text only says that it
// did not.
struct OpenFailure {
    enum Reason { none, missing, inUse, permission, other } reason = none;
    int errorCode = 0; // the system's error code, where it gave one
};

// Opens a device exclusively: "COMn", or a device of the platform's own naming (a path
// on POSIX systems, "\\.\COMn" on Windows). Returns null when the device is missing or
// in use, and says why in `failure`.
std::unique_ptr<SerialDevice> openSerialDevice(const std::string& name, OpenFailure& failure);
std::unique_ptr<SerialDevice> openSerialDevice(const std::string& name);

// The device that "COMn" stands for unless the operator chose another.
std::string defaultSerialDevice(unsigned int port);

// The system's own text for an error code of this platform.
std::string systemErrorText(int errorCode);

// "error 5, Input/output error": the number the operator is shown, and what it means.
inline std::string describeSystemError(int errorCode) {
    return "error " + std::to_string(errorCode) + ", " + systemErrorText(errorCode);
}

} // namespace kelvara
