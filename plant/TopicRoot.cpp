/*
 * Accepts or refuses the text of a topic root. parseTopicRoot answers empty text with the default
 * itself and passes other text to why, which decodes it into code points and then runs its checks
 * in order, stopping at the first that fails. An empty message from why means accepted, so a
 * result carries either a root or an error. Accepted text is returned unchanged, neither trimmed
 * nor normalised.
 */
#include "plant/TopicRoot.h"

#include <vector>

namespace kelvara {
namespace {

// The code points of UTF-8 text; false where it is not UTF-8 (overlong forms and
// surrogates included).
bool decodeUtf8(const std::string& text, std::vector<char32_t>& points) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        int length = 0;
        char32_t point = 0;
        if (lead < 0x80) {
            length = 1;
            point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (at + length > text.size())
            return false;
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Indexed by length: the smallest point that needs that many bytes. The bytes C0 AF decode
        // to 0x2F, below the 0x80 for two bytes, so an overlong '/' is refused here, before why
        // searches the raw bytes for '/'.
        static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        points.push_back(point);
        at += length;
    }
    return true;
}

// MQTT forbids NUL in a topic, and libmosquitto refuses the other control characters too.
bool controlCharacter(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F);
}

// The text as the message quotes it: a control character shows as '?'.
std::string quoted(const std::string& text) {
    std::string shown;
    for (const char c : text)
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return "'" + shown + "'";
}

std::string why(const std::string& text) {
    std::vector<char32_t> points;
    if (!decodeUtf8(text, points))
        return "the topic root is not UTF-8 text";
    const std::string self = quoted(text) + " is no topic root: ";
    for (const char32_t point : points) {
        if (controlCharacter(point))
            return self + "it holds a control character";
        if (point == '+' || point == '#')
            return self + "'+' and '#' are wildcards, which no topic may hold";
    }
    // Needs non-empty text, which parseTopicRoot ensures: front and back of an empty string have
    // no character to give. Comparing bytes is enough, since no byte of a multi-byte UTF-8
    // character equals an ASCII one.
    if (text.front() == '/' || text.back() == '/')
        return self + "it may not begin or end with '/'";
    if (text.find("//") != std::string::npos)
        return self + "it has an empty level (two '/' in a row)";
    if (text.front() == '$')
        return self + "topics beginning with '$' are the broker's own";
    // Counts code points, not bytes: 128 two-byte letters take 256 bytes and still pass.
    if (points.size() > kLongestTopicRoot)
        return self + "it is longer than " + std::to_string(kLongestTopicRoot) + " characters";
    return {};
}

} // namespace

const char* const kDefaultTopicRoot = "kelvara";

TopicRootParse parseTopicRoot(const std::string& text) {
    if (text.empty())
        return {kDefaultTopicRoot, {}};
    std::string error = why(text);
    if (!error.empty())
        return {{}, std::move(error)};
    return {text, {}};
}

} // namespace kelvara
