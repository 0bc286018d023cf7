/*
 * Takes the view data text apart in two steps, sheets and then fields, and gives up with nothing
 * at the first piece that is absent or not a number.
 */
#include "delivery/office/CalcViewData.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace kelvara {

namespace {

// Keeps empty parts, so that positions stay countable: "a;;b" gives three.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(separator, begin);
        parts.push_back(text.substr(begin, end - begin));
        if (end == std::string::npos) {
            return parts;
        }
        begin = end + 1;
    }
}

std::optional<int> number(const std::string& text) {
    // Nine digits always fit an int; ten might not.
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    return std::atoi(text.c_str());
}

} // namespace

std::optional<CellPosition> cursorOfActiveSheet(const std::string& viewData) {
    const std::vector<std::string> parts = split(viewData, ';');
    if (parts.size() < 3) {
        return std::nullopt;
    }
    const std::optional<int> activeSheet = number(parts[1]);
    const std::size_t firstSheet = parts[2].rfind("tw:", 0) == 0 ? 3 : 2;
    if (!activeSheet || firstSheet + *activeSheet >= parts.size()) {
        return std::nullopt;
    }
    // For "100/60/0;1;tw:270;0/0/0;3/7/0" the active sheet is 1 and sheets start at part 3, so
    // part 4, "3/7/0", gives column 3, row 7, sheet 1. Without the "tw:" part they start at 2.
    const std::string& sheet = parts[firstSheet + *activeSheet];
    const char separator = sheet.find('+') != std::string::npos ? '+' : '/';
    const std::vector<std::string> fields = split(sheet, separator);
    if (fields.size() < 2) {
        return std::nullopt;
    }
    const std::optional<int> column = number(fields[0]);
    const std::optional<int> row = number(fields[1]);
    if (!column || !row) {
        return std::nullopt;
    }
    return CellPosition{*column, *row, *activeSheet};
}

} // namespace kelvara
