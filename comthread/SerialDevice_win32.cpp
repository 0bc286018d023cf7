// The serial device on Windows: a COM port opened exclusively for overlapped I/O,
// with one overlapped record (and manual-reset event) for reads and one for writes.
#include "comthread/SerialDevice.h"

#include <atomic>
#include <windows.h>

namespace kelvara {

namespace {

// An overlapped-I/O record with its own manual-reset event, unnamed and initially
// non-signalled.
struct OverlappedRecord {
    OVERLAPPED overlapped{};
    OverlappedRecord() { overlapped.hEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr); }
    ~OverlappedRecord() {
        if (overlapped.hEvent)
            ::CloseHandle(overlapped.hEvent);
    }
    OverlappedRecord(const OverlappedRecord&) = delete;
    OverlappedRecord& operator=(const OverlappedRecord&) = delete;
};

class Win32SerialDevice : public SerialDevice {
public:
    explicit Win32SerialDevice(HANDLE handle) : handle_(handle) {}

    // The handle goes first, then the write record's event, then the read record's.
    ~Win32SerialDevice() override {
        ::CloseHandle(handle_);
        writeRecord_.reset();
        readRecord_.reset();
    }

    ConfigResult configureLine(const LineSettings& settings) override {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!::GetCommState(handle_, &dcb))
            return {ConfigResult::readFailed, static_cast<int>(::GetLastError())};
        dcb.BaudRate = static_cast<DWORD>(settings.baud);
        dcb.ByteSize = settings.byteSize;
        dcb.Parity = static_cast<BYTE>(settings.parity);
        dcb.StopBits = static_cast<BYTE>(settings.stopBits);
        if (!::SetCommState(handle_, &dcb))
            return {ConfigResult::writeFailed, static_cast<int>(::GetLastError())};
        return {};
    }

    ConfigResult configureReadTimeouts(const ReadTimeouts& timeouts) override {
        COMMTIMEOUTS current{};
        if (!::GetCommTimeouts(handle_, &current))
            return {ConfigResult::readFailed, static_cast<int>(::GetLastError())};
        current.ReadIntervalTimeout = timeouts.interval;
        current.ReadTotalTimeoutMultiplier = timeouts.multiplier;
        current.ReadTotalTimeoutConstant = timeouts.constant;
        if (!::SetCommTimeouts(handle_, &current))
            return {ConfigResult::writeFailed, static_cast<int>(::GetLastError())};
        return {};
    }

    int setQueueSizes(std::uint32_t inputSize, std::uint32_t outputSize) override {
        return ::SetupComm(handle_, inputSize, outputSize) ? 0 : static_cast<int>(::GetLastError());
    }

    void purge() override {
        ::PurgeComm(handle_, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    }

    ReadResult read(char* buffer, std::size_t size) override;

    void wakeRead() override {
        woken_ = true;
        ::SetEvent(readRecord_->overlapped.hEvent);
    }

    int write(const char* data, std::size_t count) override {
        DWORD written = 0;
        OVERLAPPED& record = writeRecord_->overlapped;
        if (::WriteFile(handle_, data, static_cast<DWORD>(count), &written, &record))
            return 0;
        const DWORD error = ::GetLastError();
        if (error != ERROR_IO_PENDING)
            return static_cast<int>(error);
        if (::WaitForSingleObject(record.hEvent, static_cast<DWORD>(kWriteLimit.count())) ==
            WAIT_TIMEOUT) {
            // Cancelled, and waited for, so that the record is not written after we return.
            ::CancelIo(handle_);
            ::GetOverlappedResult(handle_, &record, &written, TRUE);
            return ERROR_TIMEOUT;
        }
        if (!::GetOverlappedResult(handle_, &record, &written, FALSE))
            return static_cast<int>(::GetLastError());
        return 0;
    }

private:
    // Cancels a read that may still be pending and waits for it to end, so that
    // neither the buffer nor the record is written after the caller moves on.
    void abandonRead() {
        DWORD ignored = 0;
        ::ResetEvent(readRecord_->overlapped.hEvent);
        ::CancelIo(handle_);
        ::GetOverlappedResult(handle_, &readRecord_->overlapped, &ignored, TRUE);
    }

    HANDLE handle_;
    std::unique_ptr<OverlappedRecord> readRecord_ = std::make_unique<OverlappedRecord>();
    std::unique_ptr<OverlappedRecord> writeRecord_ = std::make_unique<OverlappedRecord>();
    std::atomic<bool> woken_{false};
};

ReadResult Win32SerialDevice::read(char* buffer, std::size_t size) {
    if (woken_)
        return {ReadResult::woken, 0, 0};
    OVERLAPPED& record = readRecord_->overlapped;
    DWORD count = 0;
    if (::ReadFile(handle_, buffer, static_cast<DWORD>(size), &count, &record))
        return {ReadResult::data, count, 0};
    const DWORD error = ::GetLastError();
    if (error != ERROR_IO_PENDING)
        return {ReadResult::failed, 0, static_cast<int>(error)};
    ::WaitForSingleObject(record.hEvent, INFINITE);
    if (woken_) {
        abandonRead();
        return {ReadResult::woken, 0, 0};
    }
    if (!::GetOverlappedResult(handle_, &record, &count, TRUE)) {
        const DWORD failure = ::GetLastError();
        // Wine ends a read that timed out with no bytes as ERROR_TIMEOUT; Windows
        // reports success with a count of 0. Both are an empty read.
        if (failure == ERROR_TIMEOUT)
            return {ReadResult::data, 0, 0};
        return {ReadResult::failed, 0, static_cast<int>(failure)};
    }
    return {ReadResult::data, count, 0};
}

} // namespace

std::unique_ptr<SerialDevice> openSerialDevice(const std::string& name, OpenFailure& failure) {
    failure = {};
    // Only COM1 to COM9 are device names everywhere; the device namespace reaches all.
    const std::string path = name.rfind("\\\\", 0) == 0 ? name : "\\\\.\\" + name;
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        failure.errorCode = static_cast<int>(error);
        switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            failure.reason = OpenFailure::missing;
            break;
        case ERROR_ACCESS_DENIED: // what another program's open port answers
        case ERROR_SHARING_VIOLATION:
            failure.reason = OpenFailure::inUse;
            break;
        default:
            failure.reason = OpenFailure::other;
            break;
        }
        return nullptr;
    }
    return std::make_unique<Win32SerialDevice>(handle);
}

std::unique_ptr<SerialDevice> openSerialDevice(const std::string& name) {
    OpenFailure ignored;
    return openSerialDevice(name, ignored);
}

std::string defaultSerialDevice(unsigned int port) {
    return "COM" + std::to_string(port);
}

std::string systemErrorText(int errorCode) {
    char* text = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
        static_cast<DWORD>(errorCode), 0x400, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string message = length > 0 && text ? std::string(text, length) : std::string();
    if (text)
        ::LocalFree(text);
    return message;
}

} // namespace kelvara
