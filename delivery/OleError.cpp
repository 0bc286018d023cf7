/*
 * Formats result codes as text and picks out those that mean a lost application.
 */
#include "delivery/OleError.h"

#include <cstdio>

namespace kelvara {

std::string resultCodeText(std::uint32_t resultCode) {
    // Eight digits and the terminating null fit: 0x1F becomes "0000001F".
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(resultCode));
    return text;
}

bool isApplicationGone(std::uint32_t resultCode) {
    return resultCode == ResultCode::kDisconnected ||
           resultCode == ResultCode::kServerUnavailable || resultCode == ResultCode::kCallFailed;
}

} // namespace kelvara
