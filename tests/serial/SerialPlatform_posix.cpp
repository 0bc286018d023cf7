// The serial cases on POSIX: a port number stands for a device through KELVARA_COMn.
#include "SerialPlatform.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace kelvara::test {

namespace {

class EnvironmentPort : public PlatformPort {
public:
    EnvironmentPort(int number, const char* device)
        : PlatformPort(number), variable_("KELVARA_COM" + std::to_string(number)) {
        ::setenv(variable_.c_str(), device, 1);
    }
    ~EnvironmentPort() override { ::unsetenv(variable_.c_str()); }

private:
    std::string variable_;
};

} // namespace

std::unique_ptr<PlatformPort> portWithoutDevice() {
    return std::make_unique<EnvironmentPort>(1, "/nonexistent/device");
}

// /dev/null opens, but is no terminal.
std::vector<std::unique_ptr<PlatformPort>> portsWithUnreadableSettings() {
    std::vector<std::unique_ptr<PlatformPort>> ports;
    ports.push_back(std::make_unique<EnvironmentPort>(1, "/dev/null"));
    return ports;
}

int unreadableSettingsErrorCode() {
    return ENOTTY;
}

bool platformRefusesASecondOpener() {
    return true;
}

// A terminal whose other end is gone reads as ended, which the device reports as EIO.
int hangUpErrorCode() {
    return EIO;
}

int writeTimedOutErrorCode() {
    return ETIMEDOUT;
}

} // namespace kelvara::test
