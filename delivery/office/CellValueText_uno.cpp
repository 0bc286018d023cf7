#include "delivery/CellValueText.h"

namespace kelvara {

// Calc's "Value" here stores numbers as numbers and every other text literally, so a
// value text never becomes a formula and needs no marking.
std::string cellValueText(const std::string& text) {
    return text;
}

} // namespace kelvara
