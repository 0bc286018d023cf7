/*
 * Starts a program as a child process and reports, without ever blocking, whether and how it has
 * ended. The constructor spawns the child and keeps its pid; ended() polls that pid, stores the
 * first ending it sees and repeats it from then on. Destruction and move assignment poll once too,
 * which reaps a child that has already exited but neither stops nor waits for one still running.
 */
#include "delivery/office/ChildProcess.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>

extern char** environ;

namespace kelvara {

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        // These pointers borrow from argv, which outlives the spawn call; the closing null marks
        // the end of the list.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    // The child gets only the standard streams: a long-lived office must not hold on
    // to Kelvara's serial port or display connection.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number instead of setting errno.
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), "posix_spawnp " + argv[0]);
    }
    pid_ = pid;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), ending_(std::move(other.ending_)), cleanExit_(other.cleanExit_) {
    // A pid has one owner, since a child can be reaped only once.
    other.pid_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        ended();
        pid_ = other.pid_;
        ending_ = std::move(other.ending_);
        cleanExit_ = other.cleanExit_;
        other.pid_ = -1;
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    ended();
}

std::optional<std::string> ChildProcess::ended() {
    // After reaping, the system may give the pid to another process, so it is not asked about
    // again.
    if (ending_ || pid_ < 0) {
        return ending_;
    }
    int status = 0;
    pid_t reaped = waitpid(pid_, &status, WNOHANG);
    while (reaped < 0 && errno == EINTR) {
        reaped = waitpid(pid_, &status, WNOHANG);
    }
    // Still running: ending_ stays empty and the next call asks again.
    if (reaped == 0) {
        return std::nullopt;
    }
    if (reaped < 0) {
        ending_ = "not a child any more (errno " + std::to_string(errno) + ")";
    } else if (WIFEXITED(status)) {
        // Exit status 0 gives "exit status 0" and a clean exit; a child killed by SIGKILL gives
        // "signal 9".
        cleanExit_ = WEXITSTATUS(status) == 0;
        ending_ = "exit status " + std::to_string(WEXITSTATUS(status));
    } else {
        ending_ = "signal " + std::to_string(WTERMSIG(status));
    }
    return ending_;
}

} // namespace kelvara
