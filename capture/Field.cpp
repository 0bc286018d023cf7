#include "capture/Field.h"

namespace kelvara {

std::string Field(const std::string& line, int start, int count) {
    if (start < 1 || count < 1 || static_cast<std::size_t>(start) > line.size()) {
        return {};
    }
    return line.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(count));
}

} // namespace kelvara
