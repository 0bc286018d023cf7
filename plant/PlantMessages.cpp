/*
 * Builds the topics and JSON payloads for the plant's broker as plain strings, with no state kept
 * between calls. A payload is put together from the inside out: each member is first encoded by
 * jsonString or jsonValue, then jsonObject joins the finished pieces without looking into them.
 * Measured values take the longer path, where decimalText decides whether the text is a number at
 * all and jsonValue then rewrites it in JSON's form. Text that fails either step is sent as a
 * string, so an odd value is passed on and not lost.
 */
#include "plant/PlantMessages.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace kelvara {
namespace {

// Takes an unsigned char because std::isalnum is undefined for the negative values a plain char
// may hold.
bool safeInTopic(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text of a decimal number with '.' as its point, or nothing: an optional sign,
// digits with one optional point (or comma), at least one digit, an optional exponent.
std::optional<std::string> decimalText(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = text.find_last_not_of(" \t");
    std::string number = text.substr(first, last - first + 1);
    std::size_t at = 0;
    // There is a first character to look at: the trimmed text holds at least one non-blank.
    if (number[at] == '+' || number[at] == '-')
        ++at;
    bool digits = false;
    bool point = false;
    for (; at < number.size(); ++at) {
        if (isDigit(number[at])) {
            // Only the first separator is taken, and a comma becomes a point: "1,535" gives
            // "1.535", while "1,535.2" stops at its second separator and is refused below as not
            // read to its end.
            digits = true;
        } else if ((number[at] == '.' || number[at] == ',') && !point) {
            point = true;
            number[at] = '.';
        } else {
            break;
        }
    }
    if (!digits)
        return std::nullopt;
    if (at < number.size() && (number[at] == 'e' || number[at] == 'E')) {
        ++at;
        if (at < number.size() && (number[at] == '+' || number[at] == '-'))
            ++at;
        const std::size_t exponent = at;
        while (at < number.size() && isDigit(number[at]))
            ++at;
        // An exponent mark needs digits after it, so "1e" and "1e+" are no numbers.
        if (at == exponent)
            return std::nullopt;
    }
    if (at != number.size())
        return std::nullopt;
    return number;
}

// {"name": value, ...} of already encoded values, in the given order.
std::string jsonObject(std::initializer_list<std::pair<const char*, std::string>> members) {
    // The values go in as they are: one that is not yet JSON would break the whole object.
    std::string object = "{";
    for (const auto& [name, value] : members) {
        if (object.size() > 1)
            object += ", ";
        object += jsonString(name) + ": " + value;
    }
    return object + "}";
}

} // namespace

std::string safeStationName(const std::string& name) {
    std::string safe;
    for (const char c : name) {
        if (safe.size() == 64)
            break;
        safe += safeInTopic(static_cast<unsigned char>(c)) ? c : '_';
    }
    return safe.empty() ? std::string("station") : safe;
}

std::string readingsTopic(const std::string& root, const std::string& station) {
    return root + '/' + station + "/readings";
}

std::string outcomesTopic(const std::string& root, const std::string& station) {
    return root + '/' + station + "/outcomes";
}

std::string statusTopic(const std::string& root, const std::string& station) {
    return root + '/' + station + "/status";
}

std::string jsonString(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                quoted += "\\u00";
                quoted += hex[byte >> 4];
                quoted += hex[byte & 0xf];
            } else {
                quoted += c;
            }
        }
    }
    return quoted + '"';
}

std::string jsonValue(const std::string& text) {
    const auto decimal = decimalText(text);
    if (!decimal)
        return jsonString(text);
    // from_chars takes no leading '+'; a leading point is read as such.
    const char* begin = decimal->c_str() + (decimal->front() == '+' ? 1 : 0);
    const char* end = decimal->c_str() + decimal->size();
    double number = 0;
    const auto read = std::from_chars(begin, end, number);
    // A number beyond a double's range, such as "1e999", is reported as an error here and stays a
    // string.
    if (read.ec != std::errc() || read.ptr != end || !std::isfinite(number))
        return jsonString(text);
    // Room enough for the shortest form of any double, at most 24 characters. to_chars adds no
    // terminating zero, so the string ends at result.ptr. "+2" is written as 2 and "1.50" as 1.5.
    char written[32];
    const auto result = std::to_chars(written, written + sizeof written, number);
    return std::string(written, result.ptr);
}

std::string readingPayload(const std::string& station, const PlantReading& reading) {
    std::string values = "[";
    for (const std::string& value : reading.values) {
        // Longer than the bracket alone means a value came before; a reading without values gives
        // "[]".
        if (values.size() > 1)
            values += ", ";
        values += jsonValue(value);
    }
    values += "]";
    return jsonObject({{"reading", jsonString(reading.id)},
                       {"station", jsonString(station)},
                       {"time", jsonString(reading.time)},
                       {"model", jsonString(reading.model)},
                       {"colour", jsonString(reading.colour)},
                       {"values", values}});
}

std::string outcomePayload(const PlantOutcome& outcome) {
    return jsonObject({{"reading", jsonString(outcome.readingId)},
                       {"time", jsonString(outcome.time)},
                       {"outcome", jsonString(outcome.outcome)}});
}

} // namespace kelvara
