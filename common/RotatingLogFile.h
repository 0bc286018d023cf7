#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

namespace kelvara {

// A log file that never grows past a bound: NAME.log in its folder takes lines until the
// next would pass `mostBytes`; then it becomes NAME.1.log, NAME.1.log becomes NAME.2.log
// and so on, the oldest beyond `olderFiles` is removed, and a new NAME.log begins. Each
// line is handed to the system as it is written, so that a crash loses none. A line that
// cannot be written is dropped: the log never stops the program. Lines may come from any
// thread.
class RotatingLogFile {
public:
    static constexpr std::uintmax_t kMostBytes = 2 * 1024 * 1024;
    static constexpr int kOlderFiles = 3;

    explicit RotatingLogFile(std::filesystem::path folder, std::string name = "kelvara",
                             std::uintmax_t mostBytes = kMostBytes, int olderFiles = kOlderFiles);
    ~RotatingLogFile();
    RotatingLogFile(const RotatingLogFile&) = delete;
    RotatingLogFile& operator=(const RotatingLogFile&) = delete;

    // Appends the line and a line end.
    void write(const std::string& line);

    // The file that takes the lines, and its number `n` older one.
    std::filesystem::path path(int older = 0) const;

private:
    bool open();
    void rotate();

    const std::filesystem::path folder_;
    const std::string name_;
    const std::uintmax_t mostBytes_;
    const int olderFiles_;
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::uintmax_t size_ = 0;
};

} // namespace kelvara
