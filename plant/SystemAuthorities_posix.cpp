#include "plant/SystemAuthorities.h"

namespace kelvara {

// OpenSSL reads the system's authorities from the folder the distribution keeps them in.
bool systemAuthoritiesFile(const std::filesystem::path&, std::string& file, std::string&) {
    file.clear();
    return true;
}

std::string fileNameForTheLibrary(const std::string& path) {
    return path;
}

} // namespace kelvara
