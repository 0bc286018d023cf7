#include "journal/JournalReading.h"

#include "capture/ValueChannels.h"
#include "delivery/CellContent.h"

#include <algorithm>

namespace kelvara {
namespace {

std::string trimmed(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

// The program writes a TC-6DS value with the locale's decimal mark.
std::string journalValue(const std::string& value) {
    std::string text = trimmed(value);
    if (cellContentOf(text).kind == CellContent::Number)
        std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

} // namespace

JournalReading journalReading(const Reading& reading) {
    JournalReading row{reading.time, reading.model, reading.colour, {}, {}, reading.id};
    for (const std::string& value : reading.values)
        row.values.push_back(journalValue(value));
    if (reading.values.empty())
        row.values.push_back(journalValue(reading.line));
    // Named only where the field table cut the values; a line kept whole names none.
    std::vector<std::string> channels = ValueChannels(reading.modelIndex, reading.colourIndex);
    if (reading.goesToCells() && channels.size() == reading.values.size())
        row.channels = std::move(channels);
    return row;
}

} // namespace kelvara
