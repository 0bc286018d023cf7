// The serial device on POSIX systems: termios in raw mode, reads under the read
// time-outs with poll(), and a pipe that wakes a pending read.
#include "comthread/SerialDevice.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kelvara {

namespace {

using Clock = std::chrono::steady_clock;

// A path names itself; "COMn" is $KELVARA_COMn, or /dev/ttyS(n-1) as on most PCs.
std::string devicePathFor(const std::string& name) {
    if (!name.empty() && name[0] == '/')
        return name;
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0)
        return {};
    if (name.find_first_not_of("0123456789", 3) != std::string::npos)
        return {};
    if (const char* mapped = std::getenv(("KELVARA_" + name).c_str()); mapped && *mapped)
        return mapped;
    const unsigned long number = std::strtoul(name.c_str() + 3, nullptr, 10);
    if (number < 1 || number > 256)
        return {};
    return "/dev/ttyS" + std::to_string(number - 1);
}

bool speedFor(unsigned long baud, speed_t& speed) {
    static const struct {
        unsigned long baud;
        speed_t speed;
    } table[] = {{50, B50},         {75, B75},         {110, B110},       {134, B134},
                 {150, B150},       {200, B200},       {300, B300},       {600, B600},
                 {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
                 {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
                 {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};
    for (const auto& entry : table) {
        if (entry.baud == baud) {
            speed = entry.speed;
            return true;
        }
    }
    return false;
}

bool applyFraming(termios& tio, const LineSettings& settings) {
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    switch (settings.byteSize) {
    case 5:
        tio.c_cflag |= CS5;
        break;
    case 6:
        tio.c_cflag |= CS6;
        break;
    case 7:
        tio.c_cflag |= CS7;
        break;
    case 8:
        tio.c_cflag |= CS8;
        break;
    default:
        return false;
    }
    switch (settings.parity) {
    case TParity::none:
        break;
    case TParity::odd:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case TParity::even:
        tio.c_cflag |= PARENB;
        break;
    case TParity::mark:
        tio.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case TParity::space:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        return false;
    }
    switch (settings.stopBits) {
    case TStopBits::s1:
        break;
    case TStopBits::s2:
        tio.c_cflag |= CSTOPB;
        break;
    default:
        return false; // termios has no one and a half stop bits
    }
    return true;
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
        return 0;
    return left.count() > INT_MAX ? INT_MAX : static_cast<int>(left.count());
}

// A UUCP-style lock file (/var/lock/LCK..name holding the owner's process id), the
// lock that other serial programs look for. Where the lock folder cannot be written,
// the device lock (flock) alone keeps other programs out.
class LockFile {
public:
    // False when another living process holds the lock.
    bool acquire(const std::string& devicePath) {
        std::string name =
            devicePath.compare(0, 5, "/dev/") == 0 ? devicePath.substr(5) : devicePath;
        for (char& c : name)
            if (c == '/')
                c = '_';
        path_ = "/var/lock/LCK.." + name;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                char text[16];
                const int length = std::snprintf(text, sizeof text, "%10d\n", ::getpid());
                const bool written = ::write(fd, text, length) == length;
                ::close(fd);
                if (written) {
                    held_ = true;
                    return true;
                }
                ::unlink(path_.c_str());
                return true;
            }
            if (errno != EEXIST)
                return true; // no lock folder we may write to
            if (ownerAlive())
                return false;
            ::unlink(path_.c_str()); // stale: its owner is gone
        }
        return false;
    }
    ~LockFile() {
        if (held_)
            ::unlink(path_.c_str());
    }

private:
    bool ownerAlive() const {
        FILE* file = std::fopen(path_.c_str(), "r");
        if (!file)
            return false;
        long pid = 0;
        const bool read = std::fscanf(file, "%ld", &pid) == 1;
        std::fclose(file);
        if (!read || pid <= 0)
            return false;
        return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    }

    std::string path_;
    bool held_ = false;
};

class PosixSerialDevice : public SerialDevice {
public:
    PosixSerialDevice(int fd, int wakeRead, int wakeWrite, std::unique_ptr<LockFile> lock)
        : fd_(fd), wakeRead_(wakeRead), wakeWrite_(wakeWrite), lock_(std::move(lock)) {}

    ~PosixSerialDevice() override {
        ::close(fd_);
        ::close(wakeRead_);
        ::close(wakeWrite_);
    }

    ConfigResult configureLine(const LineSettings& settings) override {
        termios tio{};
        if (::tcgetattr(fd_, &tio) != 0)
            return {ConfigResult::readFailed, errno};
        // Raw bytes: no echo, no line editing, no translation, no software flow control.
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        speed_t speed = 0;
        if (!speedFor(settings.baud, speed) || !applyFraming(tio, settings))
            return {ConfigResult::writeFailed, EINVAL};
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0)
            return {ConfigResult::writeFailed, errno};
        if (::tcsetattr(fd_, TCSANOW, &tio) != 0)
            return {ConfigResult::writeFailed, errno};
        return confirm(tio);
    }

    ConfigResult configureReadTimeouts(const ReadTimeouts& timeouts) override {
        std::lock_guard<std::mutex> guard(timeoutsMutex_);
        timeouts_ = timeouts;
        return {};
    }

    // The kernel sizes a terminal's queues itself; any request is accepted.
    int setQueueSizes(std::uint32_t, std::uint32_t) override { return 0; }

    void purge() override { ::tcflush(fd_, TCIOFLUSH); }

    ReadResult read(char* buffer, std::size_t size) override;
    void wakeRead() override {
        const char byte = 1;
        // The byte stays in the pipe, so every later read ends at once too.
        [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
    }
    int write(const char* data, std::size_t count) override;

private:
    // tcsetattr succeeds when any part of the request was applied: check the speed.
    // The framing is not read back, since pseudo-terminals always report 8 data bits
    // and no parity whatever was asked.
    ConfigResult confirm(const termios& wanted) const {
        termios actual{};
        if (::tcgetattr(fd_, &actual) != 0)
            return {ConfigResult::writeFailed, errno};
        if (::cfgetospeed(&actual) != ::cfgetospeed(&wanted))
            return {ConfigResult::writeFailed, EINVAL};
        return {};
    }

    ReadTimeouts currentTimeouts() {
        std::lock_guard<std::mutex> guard(timeoutsMutex_);
        return timeouts_;
    }

    const int fd_;
    const int wakeRead_;
    const int wakeWrite_;
    std::unique_ptr<LockFile> lock_;
    std::mutex timeoutsMutex_;
    ReadTimeouts timeouts_;
};

ReadResult PosixSerialDevice::read(char* buffer, std::size_t size) {
    if (size == 0)
        return {};
    const ReadTimeouts timeouts = currentTimeouts();
    const auto start = Clock::now();
    const auto total = std::chrono::milliseconds(
        static_cast<std::uint64_t>(timeouts.multiplier) * size + timeouts.constant);
    const auto interval = std::chrono::milliseconds(timeouts.interval);
    const auto deadline = start + total;
    std::size_t count = 0;
    Clock::time_point lastByte;
    for (;;) {
        auto until = deadline;
        if (count > 0 && lastByte + interval < until)
            until = lastByte + interval;
        const int wait = millisecondsUntil(until);
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0 && errno != EINTR)
            return count > 0 ? ReadResult{ReadResult::data, count, 0}
                             : ReadResult{ReadResult::failed, 0, errno};
        if (fds[1].revents != 0)
            return {ReadResult::woken, 0, 0};
        if (ready == 0)
            break; // a time-out ends the read with what it has
        if (fds[0].revents == 0)
            continue;
        const ssize_t n = ::read(fd_, buffer + count, size - count);
        if (n > 0) {
            count += static_cast<std::size_t>(n);
            lastByte = Clock::now();
            if (count == size)
                break;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // A terminal that reads as ended has hung up: its other end is gone.
        const int error = n == 0 ? EIO : errno;
        // Bytes already read are handed on first; the failure repeats on the next read.
        if (count > 0)
            break;
        return {ReadResult::failed, 0, error};
    }
    return {ReadResult::data, count, 0};
}

// The bytes have left once the output queue is empty: tcdrain would wait for that with no
// limit.
int PosixSerialDevice::write(const char* data, std::size_t count) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + kWriteLimit;
    const auto msLeft = [&] {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    };
    std::size_t sent = 0;
    while (sent < count) {
        const ssize_t n = ::write(fd_, data + sent, count - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            if (msLeft() == 0)
                return ETIMEDOUT;
            pollfd out = {fd_, POLLOUT, 0};
            ::poll(&out, 1, msLeft());
            continue;
        }
        return n < 0 ? errno : EIO;
    }
    for (;;) {
        int queued = 0;
        if (::ioctl(fd_, TIOCOUTQ, &queued) != 0)
            return errno;
        if (queued == 0)
            return 0;
        if (msLeft() == 0)
            return ETIMEDOUT;
        ::poll(nullptr, 0, 5);
    }
}

OpenFailure::Reason reasonFor(int error) {
    switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
        return OpenFailure::missing;
    case EACCES:
    case EPERM:
        return OpenFailure::permission;
    case EBUSY:
    case EWOULDBLOCK:
        return OpenFailure::inUse;
    default:
        return OpenFailure::other;
    }
}

} // namespace

std::unique_ptr<SerialDevice> openSerialDevice(const std::string& name, OpenFailure& failure) {
    failure = {};
    const std::string path = devicePathFor(name);
    if (path.empty()) {
        failure = {OpenFailure::missing, ENOENT};
        return nullptr;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure = {reasonFor(errno), errno};
        return nullptr;
    }
    // Exclusive, as a COM port is: the device lock refuses a second opener, root
    // included; the lock file refuses programs that look for it; TIOCEXCL keeps
    // further opens of the terminal out for everyone but root.
    auto lock = std::make_unique<LockFile>();
    char* real = ::realpath(path.c_str(), nullptr);
    const std::string devicePath = real ? real : path;
    std::free(real);
    int wake[2] = {-1, -1};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !lock->acquire(devicePath)) {
        failure = {OpenFailure::inUse, EBUSY};
        ::close(fd);
        return nullptr;
    }
    if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        failure = {OpenFailure::other, errno};
        ::close(fd);
        return nullptr;
    }
    ::ioctl(fd, TIOCEXCL);
    return std::make_unique<PosixSerialDevice>(fd, wake[0], wake[1], std::move(lock));
}

std::unique_ptr<SerialDevice> openSerialDevice(const std::string& name) {
    OpenFailure ignored;
    return openSerialDevice(name, ignored);
}

std::string defaultSerialDevice(unsigned int port) {
    return devicePathFor("COM" + std::to_string(port));
}

std::string systemErrorText(int errorCode) {
    return std::strerror(errorCode);
}

} // namespace kelvara
