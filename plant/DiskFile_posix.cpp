/*
 * Opens, positions, cuts and syncs C streams with POSIX calls, reporting failure as null or false.
 */
#include "plant/DiskFile.h"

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
    // fsync sees only what the system already holds, so the stream's buffer goes first.
    return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

} // namespace kelvara
