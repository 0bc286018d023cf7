// The serial cases on Windows: the test set-up maps the ports (under Wine, COM3 and
// COM12 to /dev/null); COM7 stays unmapped.
#include "SerialPlatform.h"

#include <windows.h>

namespace kelvara::test {

std::unique_ptr<PlatformPort> portWithoutDevice() {
    return std::make_unique<PlatformPort>(7);
}

// COM12 as well as COM3: a port above COM9 opens like the first nine.
std::vector<std::unique_ptr<PlatformPort>> portsWithUnreadableSettings() {
    std::vector<std::unique_ptr<PlatformPort>> ports;
    for (int number : {3, 12})
        ports.push_back(std::make_unique<PlatformPort>(number));
    return ports;
}

// What /dev/null answers GetCommState with.
int unreadableSettingsErrorCode() {
    return ERROR_INVALID_HANDLE;
}

// Wine lets a second opener in; Windows refuses it.
bool platformRefusesASecondOpener() {
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return !(ntdll && ::GetProcAddress(ntdll, "wine_get_version"));
}

int hangUpErrorCode() {
    return ERROR_BROKEN_PIPE;
}

int writeTimedOutErrorCode() {
    return ERROR_TIMEOUT;
}

} // namespace kelvara::test
