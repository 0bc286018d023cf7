#include "common/DiskFile.h"

#include <io.h>

namespace kelvara {

std::FILE* openDiskFile(const std::filesystem::path& path, const char* mode) {
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(path.c_str(), wideMode.c_str());
}

bool seekDiskFile(std::FILE* file, std::uint64_t position) {
    return ::_fseeki64(file, static_cast<__int64>(position), SEEK_SET) == 0;
}

bool truncateDiskFile(std::FILE* file, std::uint64_t size) {
    return ::_chsize_s(::_fileno(file), static_cast<__int64>(size)) == 0;
}

// _commit is FlushFileBuffers on the file's handle.
bool syncToDisk(std::FILE* file) {
    return std::fflush(file) == 0 && ::_commit(::_fileno(file)) == 0;
}

// NTFS keeps a new file's name with the file's own metadata.
bool syncFolderToDisk(const std::filesystem::path&) {
    return true;
}

} // namespace kelvara
