/*
 * Turns a key file's permission bits into a warning when its group or others may read it.
 */
#include "plant/KeyFileAccess.h"

#include <sys/stat.h>

#include <cstdio>

namespace kelvara {

std::string keyFileExposure(const std::string& path) {
    struct stat status {};
    // A file that cannot be examined gives no warning either.
    if (::stat(path.c_str(), &status) != 0 || (status.st_mode & (S_IRGRP | S_IROTH)) == 0)
        return {};
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    return "the key file " + path + " can be read by other users (mode " + mode +
           "): keep it to its owner with chmod 600";
}

} // namespace kelvara
