#include "delivery/OleError.h"

#include <cstdio>

namespace kelvara {

std::string resultCodeText(std::uint32_t resultCode) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(resultCode));
    return text;
}

} // namespace kelvara
