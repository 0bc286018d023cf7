#pragma once

#include <memory>
#include <vector>

namespace kelvara::test {

// What the shared serial cases need to know or arrange on the platform they run on.

// A port number that stands, for as long as this lives, for the device a case needs.
class PlatformPort {
public:
    explicit PlatformPort(int number) : number_(number) {}
    virtual ~PlatformPort() = default;
    PlatformPort(const PlatformPort&) = delete;
    PlatformPort& operator=(const PlatformPort&) = delete;

    int number() const { return number_; }

private:
    int number_;
};

// A port with no device behind it.
std::unique_ptr<PlatformPort> portWithoutDevice();

// Ports that open, but whose line settings cannot be read.
std::vector<std::unique_ptr<PlatformPort>> portsWithUnreadableSettings();

// The error code with which reading those ports' settings fails.
int unreadableSettingsErrorCode();

// Whether opening a port that is already open fails here, as it does on Windows.
bool platformRefusesASecondOpener();

// The error code of a read on a line whose far end has hung up.
int hangUpErrorCode();

// The error code of a write that the line did not take in time.
int writeTimedOutErrorCode();

} // namespace kelvara::test
