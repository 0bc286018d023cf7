/*
 * Puts the disk operations on POSIX calls, which act on the descriptor beneath the C stream, so
 * buffered bytes need flushing first.
 */
#include "common/DiskFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace kelvara {

std::FILE* openDiskFile(const std::filesystem::path& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

bool seekDiskFile(std::FILE* file, std::uint64_t position) {
    return ::fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool truncateDiskFile(std::FILE* file, std::uint64_t size) {
    return ::ftruncate(::fileno(file), static_cast<off_t>(size)) == 0;
}

bool syncToDisk(std::FILE* file) {
    // fsync covers only what the system already holds, hence the flush before it.
    return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

bool syncFolderToDisk(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // close may overwrite errno, which diskError reads after a failed fsync.
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

} // namespace kelvara
