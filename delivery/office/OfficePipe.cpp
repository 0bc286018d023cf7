/*
 * Builds a pipe name from a display name, replacing characters other than letters, digits, dots
 * and hyphens.
 */
#include "delivery/office/OfficePipe.h"

#include <cctype>

namespace kelvara {

std::string officePipeName(const char* x11Display, const char* waylandDisplay) {
    std::string display = "none";
    if (x11Display && *x11Display) {
        display = x11Display;
    } else if (waylandDisplay && *waylandDisplay) {
        display = waylandDisplay;
    }
    // ":0" gives "kelvara-0", while "localhost:10.0" keeps its host and gives
    // "kelvara-localhost_10.0".
    if (display.front() == ':') {
        display.erase(0, 1);
    }
    for (char& c : display) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte) && c != '.' && c != '-') {
            c = '_';
        }
    }
    return "kelvara-" + display;
}

} // namespace kelvara
