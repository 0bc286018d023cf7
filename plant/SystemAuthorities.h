#pragma once

#include <filesystem>
#include <string>

namespace kelvara {

// The system's certificate authorities as a PEM file for a TLS library that reads them
// only from a file. Sets `file` to "" where the library finds the system's itself; on
// Windows, whose authorities are in its certificate store, writes them into `folder` and
// sets `file` to that. False, with `error` saying why, where they cannot be had.
bool systemAuthoritiesFile(const std::filesystem::path& folder, std::string& file,
                           std::string& error);

// A folder of the system's authorities, for a TLS library that takes a client certificate
// only with authorities named as a file or a folder; where systemAuthoritiesFile gives ""
// the library reads the system's own as well. Never asked for on Windows, whose
// authorities always come as a file.
std::string systemAuthoritiesFolder();

// The name by which the TLS library can open a file named in UTF-8. On Windows, where
// libmosquitto opens files by their ANSI name, a name with other characters (a user's
// name in the path) becomes the file's short name, which has none.
std::string fileNameForTheLibrary(const std::string& path);

} // namespace kelvara
