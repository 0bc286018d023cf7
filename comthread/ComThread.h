#pragma once

#include "comthread/ComPort.h"
#include "comthread/MainThreadHost.h"
#include "comthread/SerialDevice.h"

#include <memory>
#include <string>

// <windows.h> makes SetPort a macro of the printer API; the component's setter keeps
// its own name wherever both are seen.
#ifdef SetPort
#undef SetPort
#endif

namespace kelvara {

// A serial port: opens "COM" followed by Port, applies the line settings, read
// time-outs and queue sizes kept in its properties, writes from the main thread and
// runs a receive thread that raises OnPacketReceived on the main thread.
// Every member is for the main thread.
class TComThread {
public:
    explicit TComThread(MainThreadHost& host);
    virtual ~TComThread();
    TComThread(const TComThread&) = delete;
    TComThread& operator=(const TComThread&) = delete;

    // Closes whatever is open, opens and configures the port and starts the receive
    // thread. Raises nothing: the outcome is in PortOpen() and LastError().
    void ComInit();
    // Ends the receive thread and closes the port; does nothing without a receive thread.
    void ComClose();
    void Write(const std::string& text);
    void Write(const char* buffer, int count);
    void Purge();
    // While held, the receive thread reads nothing more once it has handed over its
    // block: later bytes wait in the device's input queue, as they do while the main
    // thread is busy. For a receiver that cannot take more yet. Ends with the thread.
    void HoldReceiving(bool held);

    virtual void SetBufSize(unsigned long value);
    virtual void SetBaud(unsigned long value);
    virtual void SetDataBits(unsigned int value);
    virtual void SetParity(TParity value);
    virtual void SetStopBits(TStopBits value);
    virtual void SetPort(unsigned int value);
    // The device that ComInit opens instead of "COM" followed by Port: any name that
    // openSerialDevice takes. Empty for "COMn" itself.
    void SetDevice(const std::string& device) { Device_ = device; }
    virtual void SetPacketSize(unsigned long value);
    virtual void SetTimeout(unsigned long value);

    unsigned long BufSize() const { return BufSize_; }
    unsigned long Baud() const { return Baud_; }
    unsigned int DataBits() const { return DataBits_; }
    TParity Parity() const { return Parity_; }
    TStopBits StopBits() const { return StopBits_; }
    unsigned int Port() const { return Port_; }
    const std::string& Device() const { return Device_; }
    unsigned long PacketSize() const { return PacketSize_; }
    unsigned long Timeout() const { return Timeout_; }

    bool PortOpen() const { return PortOpen_; }
    const std::string& LastError() const { return LastError_; }
    // Why the last ComInit found no device to open ("Comport Unavailable.").
    const OpenFailure& LastOpenFailure() const { return LastOpenFailure_; }
    // True while a receive thread exists (from a successful ComInit to ComClose).
    bool HasReceiveThread() const { return ReadThread_ != nullptr; }
    const TComport* ReadThread() const { return ReadThread_.get(); }

    TPacketReceivedEvent OnPacketReceived;

protected:
    void InitPort();
    virtual void SetupThread();
    virtual void SetupState();
    virtual void SetupBuffers();
    virtual void SetupTimeouts();

private:
    std::string deviceName() const;

    MainThreadHost& host_;
    bool PortOpen_ = false;
    std::string LastError_;
    OpenFailure LastOpenFailure_;
    std::string Device_;
    std::unique_ptr<TComport> ReadThread_;
    std::unique_ptr<SerialDevice> PortHandle_; // null when no device is open

    unsigned long PacketSize_ = 80;
    unsigned long Baud_ = 19200;
    unsigned int DataBits_ = 8;
    TParity Parity_ = TParity::none;
    TStopBits StopBits_ = TStopBits::s1;
    unsigned long BufSize_ = 128;
    unsigned int Port_ = 1;
    unsigned long Timeout_ = 100;
};

} // namespace kelvara
