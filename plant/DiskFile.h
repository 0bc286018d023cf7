#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace kelvara {

// The few file operations of the outbox that differ by platform, on C streams. One file
// per platform defines them; each failure leaves errno set.

// fopen of a path that may hold any character (UTF-16 on Windows).
std::FILE* openDiskFile(const std::filesystem::path& path, const char* mode);
// Moves to a byte position, files larger than 2 GiB included.
bool seekDiskFile(std::FILE* file, std::uint64_t position);
// Cuts the file to a size; the stream must have been flushed.
bool truncateDiskFile(std::FILE* file, std::uint64_t size);
// Writes what the stream holds to the system and asks the system to put it on the disk.
bool syncToDisk(std::FILE* file);

} // namespace kelvara
