/*
 * Keeps the settings of a serial port and applies them to a device while one is open. Opening runs
 * in a fixed order: the old port is closed, the device is opened and configured, and only then
 * does the receive thread start on it. A failure while configuring drops the device, and without a
 * device no thread starts. Closing goes the other way, ending the thread before the device it
 * reads from is released. The thread's existence is what writing, holding and the refusing setters
 * test.
 */
#include "comthread/ComThread.h"

#include "common/Diagnostics.h"
#include "common/Exception.h"

namespace kelvara {

namespace {

const char* const kInvalidStopBits =
    "1.5 Stop Bits with 6,7, or 8 Data Bits is an invalid combination";

// Raises the message of a failed two-step configuration.
void throwIfFailed(const ConfigResult& result, const char* readFailed, const char* writeFailed) {
    // Any other step counts as success and returns quietly.
    if (result.step == ConfigResult::readFailed)
        throw Exception(readFailed);
    if (result.step == ConfigResult::writeFailed)
        throw Exception(writeFailed);
}

// "1200 baud, 8 data bits, no parity, 1 stop bit", for the diagnostic log.
std::string describeLine(unsigned long baud, unsigned int dataBits, TParity parity,
                         TStopBits stopBits) {
    const char* const parities[] = {"no", "odd", "even", "mark", "space"};
    const char* const stops[] = {"1 stop bit", "1.5 stop bits", "2 stop bits"};
    // The enum values index the tables above, so their order must match; a value outside them
    // prints "?".
    const auto p = static_cast<std::size_t>(parity), s = static_cast<std::size_t>(stopBits);
    return std::to_string(baud) + " baud, " + std::to_string(dataBits) + " data bits, " +
           (p < 5 ? parities[p] : "?") + " parity, " + (s < 3 ? stops[s] : "?");
}

} // namespace

TComThread::TComThread(MainThreadHost& host) : host_(host) {}

// Members are destroyed in reverse order of declaration, which would release the device before the
// thread that still reads from it. Closing here ends the thread first.
TComThread::~TComThread() {
    ComClose();
}

void TComThread::ComInit() {
    ComClose();
    InitPort();
    // The overlapped-I/O records of the Win32 design live inside the device.
    SetupThread();
}

// Opens and configures the device, turning each Exception on the way into LastError_. The handle
// is null afterwards exactly when such a failure was caught, and SetupThread relies on that.
void TComThread::InitPort() {
    const std::string name = Device_.empty() ? "COM" + std::to_string(Port_) : Device_;
    try {
        PortHandle_ = openSerialDevice(name, LastOpenFailure_);
        if (!PortHandle_)
            throw Exception("Comport Unavailable.");
        // These steps throw on failure, so PortOpen_ becomes true only once all three have
        // succeeded.
        SetupState();
        SetupTimeouts();
        SetupBuffers();
        PortOpen_ = true;
        Diagnostics::note(DiagnosticChannel::serial, [&] {
            return deviceName() + " opened: " + describeLine(Baud_, DataBits_, Parity_, StopBits_);
        });
    } catch (const Exception& e) {
        // Releases a device that opened but could not be configured.
        PortHandle_.reset();
        LastError_ = e.Message();
        PortOpen_ = false;
        Diagnostics::note(DiagnosticChannel::serial, [&] {
            const int code = LastOpenFailure_.errorCode;
            return deviceName() + " did not open: " + e.Message() +
                   (code ? " (" + describeSystemError(code) + ")" : std::string());
        });
    }
}

// Runs both while opening and from the line setters. Without a device it does nothing: the stored
// values wait for the next ComInit. All the line settings are sent together, whichever one
// changed.
void TComThread::SetupState() {
    if (!PortHandle_)
        return;
    LineSettings settings;
    settings.baud = Baud_;
    settings.byteSize = static_cast<std::uint8_t>(DataBits_ & 0xFF);
    settings.parity = Parity_;
    settings.stopBits = StopBits_;
    const ConfigResult result = PortHandle_->configureLine(settings);
    // The operator sees the system's reason first; the exception that follows carries only the
    // fixed text.
    if (result.step == ConfigResult::readFailed)
        host_.showInformation("GetLastError", systemErrorText(result.errorCode));
    throwIfFailed(result, "GetCommState Failed.", "SetCommState Failed.");
}

void TComThread::SetupTimeouts() {
    if (!PortHandle_)
        return;
    ReadTimeouts timeouts;
    // The added 1 keeps the value above zero for time-outs under 10. The default of 100 gives 100
    // / 10 + 1 = 11 for the interval and the multiplier, with 100 as the constant.
    const auto q = static_cast<std::uint32_t>(Timeout_ / 10 + 1);
    timeouts.interval = q;
    timeouts.multiplier = q;
    timeouts.constant = static_cast<std::uint32_t>(Timeout_);
    throwIfFailed(PortHandle_->configureReadTimeouts(timeouts), "GetCommTimeouts Failed.",
                  "SetCommTimeouts Failed.");
}

void TComThread::SetupBuffers() {
    if (!PortHandle_)
        return;
    const auto size = static_cast<std::uint32_t>(BufSize_);
    // Input and output queues get the same size.
    if (PortHandle_->setQueueSizes(size, size) != 0)
        throw Exception("SetupComm Failed - try reducing buffer size.");
}

void TComThread::SetupThread() {
    if (!PortHandle_)
        return;
    // The thread starts inside this constructor, so the device must be fully configured by now. It
    // receives its own copy of the handler and of the packet size: assigning OnPacketReceived
    // later takes effect at the next ComInit.
    ReadThread_ = std::make_unique<TComport>(this, PortHandle_.get(), true, PacketSize_,
                                             OnPacketReceived, host_);
}

// The order matters at each step, because the receive thread uses the device through a plain
// pointer.
void TComThread::ComClose() {
    if (!ReadThread_)
        return;
    // Ending the thread also ends a hand-off that waits for this thread: a block not
    // handed over yet is dropped with the port, and no handler runs after this.
    ReadThread_->Terminate();
    // Woken after the terminate request, the read returns to a loop that sees the request and
    // ends. Woken before it, the thread could start another read.
    PortHandle_->wakeRead();
    // The destructor joins the thread, so the device can go only after this line.
    ReadThread_.reset();
    PortHandle_.reset();
    Diagnostics::note(DiagnosticChannel::serial, [&] { return deviceName() + " closed"; });
}

// The device as the system names it, for the diagnostic log: "COM1 (/dev/ttyS0)" where
// the port stands for the system's own device.
std::string TComThread::deviceName() const {
    // A device set by name is already the system's own name and needs no translation.
    if (!Device_.empty())
        return Device_;
    const std::string com = "COM" + std::to_string(Port_);
    const std::string device = defaultSerialDevice(Port_);
    return device == com ? com : com + " (" + device + ")";
}

void TComThread::Write(const std::string& text) {
    Write(text.data(), static_cast<int>(text.size()));
}

// Reports its two kinds of failure differently: without a receive thread it records LastError_ and
// returns, while a failed write on the device throws. A count below 1 sends nothing.
void TComThread::Write(const char* buffer, int count) {
    if (!ReadThread_) {
        PortOpen_ = false;
        LastError_ = "Com not initialized.";
        return;
    }
    if (count < 1)
        return;
    const int error = PortHandle_->write(buffer, static_cast<std::size_t>(count));
    Diagnostics::note(DiagnosticChannel::serial, [&] {
        return "sent " + std::to_string(count) + " bytes" +
               (error ? ": failed, " + describeSystemError(error) : std::string());
    });
    if (error != 0)
        throw Exception("Send Error: " + std::to_string(error));
}

// The hold lives in the thread's own signals, so a call without a thread is not remembered, and a
// port opened later starts unheld.
void TComThread::HoldReceiving(bool held) {
    if (ReadThread_)
        ReadThread_->Hold(held);
}

void TComThread::Purge() {
    if (PortHandle_)
        PortHandle_->purge();
}

// The value is stored before it is applied, here and in the other setters that reach the device;
// if applying it throws, the property keeps the new value.
void TComThread::SetBufSize(unsigned long value) {
    BufSize_ = value;
    SetupBuffers();
}

void TComThread::SetBaud(unsigned long value) {
    Baud_ = value;
    SetupState();
}

void TComThread::SetDataBits(unsigned int value) {
    // 1.5 stop bits go only with 5 data bits or fewer, and both setters guard the pair. To go from
    // 5 data bits and 1.5 stop bits to 8 and 1, change the stop bits first; the other order
    // throws.
    if (value > 5 && StopBits_ == TStopBits::s1_5)
        throw Exception(kInvalidStopBits);
    DataBits_ = value;
    SetupState();
}

void TComThread::SetParity(TParity value) {
    Parity_ = value;
    SetupState();
}

void TComThread::SetStopBits(TStopBits value) {
    if (value == TStopBits::s1_5 && DataBits_ > 5)
        throw Exception(kInvalidStopBits);
    StopBits_ = value;
    SetupState();
}

void TComThread::SetPort(unsigned int value) {
    // The port number is read only while opening, so a change under a running thread would leave
    // Port_ naming a different port from the open one.
    if (ReadThread_)
        throw Exception("Port can only be set before ComInit()!");
    Port_ = value;
}

void TComThread::SetPacketSize(unsigned long value) {
    // The thread's buffer was allocated for the size it was given at its start.
    if (ReadThread_)
        throw Exception("Packet Size can only be set before ComInit()!");
    PacketSize_ = value;
}

void TComThread::SetTimeout(unsigned long value) {
    Timeout_ = value;
    SetupTimeouts();
}

} // namespace kelvara
