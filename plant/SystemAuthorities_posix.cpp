#include "plant/SystemAuthorities.h"

#include <cstdlib>

namespace kelvara {

// OpenSSL reads the system's authorities from the folder the distribution keeps them in.
bool systemAuthoritiesFile(const std::filesystem::path&, std::string& file, std::string&) {
    file.clear();
    return true;
}

// OpenSSL's own setting, or where Debian keeps them.
std::string systemAuthoritiesFolder() {
    const char* named = std::getenv("SSL_CERT_DIR");
    return named && *named ? named : "/etc/ssl/certs";
}

std::string fileNameForTheLibrary(const std::string& path) {
    return path;
}

} // namespace kelvara
