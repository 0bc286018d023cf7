#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>

namespace kelvara {

// Debian's mosquitto on a free loopback port, with persistence in `folder`, so that a
// persistent subscriber's messages outlive a stop; with `users`, every client must log in.
class TestBroker {
public:
    TestBroker(std::filesystem::path folder, std::map<std::string, std::string> users = {});
    ~TestBroker();

    // False, with the reason in `error`, when it does not listen within ten seconds.
    bool start(std::string& error);
    // Ends it as a shutdown does: it saves what it keeps first.
    void stop();
    int port() const { return port_; }

private:
    const std::filesystem::path folder_;
    const int port_;
    pid_t child_ = 0;
};

} // namespace kelvara
