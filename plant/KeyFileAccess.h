#pragma once

#include <string>

namespace kelvara {

// Whether people other than its owner may read a private key file: the warning's text
// ("the key file ... can be read by other users (mode 0644): ...") when they may; empty
// otherwise, and on Windows, which has no such mode. Such a key is warned about, not
// refused.
std::string keyFileExposure(const std::string& path);

} // namespace kelvara
