#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvara {

// A program started by Kelvara, without a shell. It is not ended when the handle goes:
// the handle only reaps it once it has ended, so that no finished child lingers.
class ChildProcess {
public:
    // Starts argv[0], looked up on PATH, with the rest as its arguments. Throws
    // std::system_error with the system's code (ENOENT when the program is missing).
    explicit ChildProcess(const std::vector<std::string>& argv);
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess();

    int pid() const { return pid_; }
    // The way it ended, in plain words ("exit status 1", "signal 9"), once it has ended;
    // nothing while it runs.
    std::optional<std::string> ended();
    // Whether it ended with exit status 0. Meaningful once ended() has answered.
    bool endedCleanly() const { return cleanExit_; }

private:
    int pid_ = -1;
    std::optional<std::string> ending_;
    bool cleanExit_ = false;
};

} // namespace kelvara
