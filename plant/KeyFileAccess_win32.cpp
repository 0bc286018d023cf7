#include "plant/KeyFileAccess.h"

namespace kelvara {

// Windows has no mode bits: who may read the file is its folder's access list, which for
// the user's profile is the user's own.
std::string keyFileExposure(const std::string&) {
    return {};
}

} // namespace kelvara
