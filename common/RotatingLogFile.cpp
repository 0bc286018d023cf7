#include "common/RotatingLogFile.h"

#include "common/DiskFile.h"

#include <system_error>

namespace kelvara {

RotatingLogFile::RotatingLogFile(std::filesystem::path folder, std::string name,
                                 std::uintmax_t mostBytes, int olderFiles)
    : folder_(std::move(folder)), name_(std::move(name)), mostBytes_(mostBytes),
      olderFiles_(olderFiles) {}

RotatingLogFile::~RotatingLogFile() {
    if (file_)
        std::fclose(file_);
}

std::filesystem::path RotatingLogFile::path(int older) const {
    return folder_ /
           std::filesystem::u8path(name_ + (older > 0 ? "." + std::to_string(older) : "") + ".log");
}

void RotatingLogFile::write(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::uintmax_t bytes = line.size() + 1;
    if (file_ && size_ > 0 && size_ + bytes > mostBytes_)
        rotate();
    if (!file_ && !open())
        return;
    if (std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
        std::fputc('\n', file_) != EOF)
        size_ += bytes;
    std::fflush(file_);
}

// Appends to what an earlier run left, so that its last lines stay beside this run's.
bool RotatingLogFile::open() {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    file_ = openDiskFile(path(), "ab");
    if (!file_)
        return false;
    size_ = std::filesystem::file_size(path(), error);
    if (error)
        size_ = 0;
    if (size_ >= mostBytes_)
        rotate();
    return file_ != nullptr;
}

// Windows renames no open file, nor onto a name that exists: the file is closed and each
// name freed before it is taken.
void RotatingLogFile::rotate() {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ignored;
    std::filesystem::remove(path(olderFiles_), ignored);
    for (int older = olderFiles_ - 1; older >= 0; --older)
        std::filesystem::rename(path(older), path(older + 1), ignored);
    file_ = openDiskFile(path(), "ab");
    size_ = 0;
}

} // namespace kelvara
