#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace kelvara {

// The few file operations of the files that must survive a crash (the journal, the
// plant's outbox) that differ by platform, on C streams. One file per platform defines
// them; each failure leaves errno set.

// fopen of a path that may hold any character (UTF-16 on Windows).
std::FILE* openDiskFile(const std::filesystem::path& path, const char* mode);
// Moves to a byte position, files larger than 2 GiB included.
bool seekDiskFile(std::FILE* file, std::uint64_t position);
// Cuts the file to a size; the stream must have been flushed.
bool truncateDiskFile(std::FILE* file, std::uint64_t size);
// Writes what the stream holds to the system and asks the system to put it on the disk.
bool syncToDisk(std::FILE* file);
// The same for a folder's list of names, so that a file just made in it stays. Where the
// system keeps a new name with the file itself, true.
bool syncFolderToDisk(const std::filesystem::path& folder);

// The system's reason for the last failure of these, from errno.
inline std::string diskError() {
    return std::generic_category().message(errno);
}

} // namespace kelvara
