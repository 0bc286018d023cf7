/*
 * Restores the written order of a value's digits before scaling: "5321" becomes "1235", and "540-"
 * becomes "-045", sign first.
 */
#include "capture/Tc6dsValue.h"

#include "capture/ValueText.h"

#include <algorithm>

namespace kelvara {

std::string Tc6dsDigits(const std::string& line) {
    std::string digits = line.substr(0, 4);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::string Tc6dsValue(const std::string& line, double scale) {
    return ScaledValue(Tc6dsDigits(line), scale);
}

} // namespace kelvara
