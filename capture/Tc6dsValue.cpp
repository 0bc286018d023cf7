#include "capture/Tc6dsValue.h"

#include "common/NumberText.h"

#include <algorithm>

namespace kelvara {

std::string Tc6dsValue(const std::string& line, double scale) {
    // The instrument sends the digits of its value lowest first, one byte each.
    std::string digits = line.substr(0, 4);
    std::reverse(digits.begin(), digits.end());
    return FloatToStr(StrToFloat(digits) * scale);
}

} // namespace kelvara
