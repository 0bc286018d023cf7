/*
 * Runs a mosquitto process of its own for a test, configured through files in the given folder.
 * The constructor settles the port and writes the configuration, start() spawns the broker and
 * waits until it accepts connections, and stop() ends it and waits for its exit. Port and files
 * outlast stop(), so a later start() brings the broker back at the same address with what it had
 * saved. A nonzero child_ marks a process still to be ended.
 */
#include "TestBroker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace kelvara {
namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// Binding to port 0 makes the kernel pick an unused port, which getsockname() then reads back. The
// probe is closed so that the broker can bind the number itself.
int freePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

bool listening(int port) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(port);
    const bool open = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return open;
}

} // namespace

TestBroker::TestBroker(std::filesystem::path folder, std::map<std::string, std::string> users)
    : folder_(std::move(folder)), port_(freePort()) {
    std::filesystem::create_directories(folder_);
    std::ofstream config(folder_ / "mosquitto.conf");
    // As root the broker would become the user mosquitto, who may not write its folder.
    const passwd* self = ::getpwuid(::getuid());
    config << "persistence true\npersistence_location " << folder_.string() << "/\n"
           << "user " << (self ? self->pw_name : "mosquitto") << "\n"
           << "listener " << port_ << " 127.0.0.1\nlog_dest none\n";
    if (users.empty()) {
        config << "allow_anonymous true\n";
        return;
    }
    const std::string passwords = (folder_ / "passwords").string();
    // Creates the file empty, since mosquitto_passwd without -c updates an existing password file.
    std::ofstream(passwords).close();
    for (const auto& [name, password] : users) {
        const std::string command =
            "mosquitto_passwd -b '" + passwords + "' '" + name + "' '" + password + "'";
        if (std::system(command.c_str()) != 0)
            config << "# mosquitto_passwd failed\n";
    }
    config << "allow_anonymous false\npassword_file " << passwords << "\n";
}

TestBroker::~TestBroker() {
    stop();
}

bool TestBroker::start(std::string& error) {
    const std::string config = (folder_ / "mosquitto.conf").string();
    const char* arguments[] = {"mosquitto", "-c", config.c_str(), nullptr};
    if (::posix_spawnp(&child_, "mosquitto", nullptr, nullptr, const_cast<char**>(arguments),
                       environ) != 0) {
        // The pid is unspecified after a failed spawn; zero keeps stop() from signalling it.
        child_ = 0;
        error = "mosquitto could not be started";
        return false;
    }
    // 200 tries with 50 ms pauses give the ten seconds. On running out, child_ stays set, so
    // stop() or the destructor still ends the process.
    for (int waited = 0; waited < 200; ++waited) {
        if (listening(port_))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error = "mosquitto did not listen on port " + std::to_string(port_);
    return false;
}

void TestBroker::stop() {
    if (child_ == 0)
        return;
    ::kill(child_, SIGTERM);
    ::waitpid(child_, nullptr, 0);
    // Cleared only after waitpid() has seen the exit, by which time the broker has finished
    // saving. A repeated stop(), such as the destructor's, then does nothing.
    child_ = 0;
}

} // namespace kelvara
