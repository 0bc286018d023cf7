#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kelvara::test {

// Starts argv[0] (looked up on PATH) without a shell, with the standard streams only;
// stdout goes to `stdoutFd` and `passedFd` becomes descriptor 3 when they are not -1.
// Returns the process id.
inline pid_t spawnProcess(const std::vector<std::string>& argv, int stdoutFd = -1,
                          int passedFd = -1) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd != -1) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    }
    if (passedFd != -1) {
        posix_spawn_file_actions_adddup2(&actions, passedFd, 3);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, passedFd != -1 ? 4 : 3);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw std::runtime_error("cannot start " + argv[0] + ": errno " + std::to_string(error));
    }
    return pid;
}

// Whether `pid`, a child of this process, has ended within `timeout`; reaps it if so.
inline bool awaitChild(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t reaped = waitpid(pid, &status, WNOHANG);
        if (reaped == pid || (reaped < 0 && errno == ECHILD)) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The ids of the processes whose parent is `pid`, whichever of its threads started them.
inline std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream file(task.path() / "children");
        for (pid_t child = 0; file >> child;) {
            children.push_back(child);
        }
    }
    return children;
}

// The ids of every process below `pid`, children before their own children.
inline std::vector<pid_t> descendantsOf(pid_t pid) {
    std::vector<pid_t> found = childrenOf(pid);
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (pid_t child : childrenOf(found[i])) {
            found.push_back(child);
        }
    }
    return found;
}

// Ends a process this test started, by its id: SIGTERM, then SIGKILL if it lingers.
inline void endChild(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    if (!awaitChild(pid, std::chrono::seconds(5))) {
        kill(pid, SIGKILL);
        awaitChild(pid, std::chrono::seconds(5));
    }
}

// A program that runs for the length of the tests and is ended when this goes.
class OwnedProcess {
public:
    OwnedProcess() = default;
    explicit OwnedProcess(const std::vector<std::string>& argv, int passedFd = -1)
        : pid_(spawnProcess(argv, -1, passedFd)) {}
    OwnedProcess(OwnedProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
    OwnedProcess& operator=(OwnedProcess&& other) noexcept {
        std::swap(pid_, other.pid_);
        return *this;
    }
    ~OwnedProcess() { endChild(pid_); }

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// Runs a program to its end and returns what it wrote to stdout. Throws when it fails.
inline std::string runProgram(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe(fds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = spawnProcess(argv, fds[1]);
    close(fds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(argv[0] + " " + argv.back() + " failed: " + output);
    }
    return output;
}

} // namespace kelvara::test
