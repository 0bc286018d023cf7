/*
 * Feeds one table of texts to parseTopicRoot and compares both halves of the result, the root and
 * the error. A row expects either a root with no error or an error with no root, so a refusal
 * cannot leave a usable root behind. The messages are compared whole, so a change of wording has
 * to be made here too.
 */
#include "plant/TopicRoot.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

// The fields are std::string, not character pointers, so that a row can hold a zero byte, as
// "pl\0ant" with its length of 6 does.
struct RootCase {
    std::string text;
    std::string root;  // empty: refused
    std::string error; // the whole error; empty: none
};

// What an operator may write as the topic root, and the one line that refuses the rest.
TEST(TopicRootTest, ReadsTheOperatorsText) {
    const std::string longest(kLongestTopicRoot, 'a');
    // The limit counts characters, not bytes: 128 times ü is 256 bytes and still passes, while 129
    // times 'a' is refused.
    const std::string longestInUmlauts = [] {
        std::string text;
        for (std::size_t n = 0; n < kLongestTopicRoot; ++n)
            text += "\xC3\xBC"; // ü: two bytes, one character
        return text;
    }();
    // Empty text is not an error but gives the default root. A '$' is refused only at the very
    // start, so "plant/$line" passes. Text that is not UTF-8 is not quoted in its message, unlike
    // the other refused texts; the last four rows break the encoding in different ways, such as a
    // sequence cut short at the end.
    for (const RootCase& c : {
             RootCase{"", "kelvara", ""},
             RootCase{"kelvara", "kelvara", ""},
             RootCase{"plant/site-1/area 2/line.3", "plant/site-1/area 2/line.3", ""},
             RootCase{"Werk/Halle Süd", "Werk/Halle Süd", ""},
             RootCase{"plant/$line", "plant/$line", ""},
             RootCase{longest, longest, ""},
             RootCase{longestInUmlauts, longestInUmlauts, ""},
             RootCase{"plant/+/line", "",
                      "'plant/+/line' is no topic root: '+' and '#' are wildcards, which no "
                      "topic may hold"},
             RootCase{"plant/#", "",
                      "'plant/#' is no topic root: '+' and '#' are wildcards, which no topic "
                      "may hold"},
             RootCase{"plant//line", "",
                      "'plant//line' is no topic root: it has an empty level (two '/' in a row)"},
             RootCase{"/plant", "", "'/plant' is no topic root: it may not begin or end with '/'"},
             RootCase{"plant/", "", "'plant/' is no topic root: it may not begin or end with '/'"},
             RootCase{"/", "", "'/' is no topic root: it may not begin or end with '/'"},
             RootCase{"$SYS/plant", "",
                      "'$SYS/plant' is no topic root: topics beginning with '$' are the "
                      "broker's own"},
             RootCase{std::string("pl\0ant", 6), "",
                      "'pl?ant' is no topic root: it holds a control character"},
             RootCase{"plant\tline", "",
                      "'plant?line' is no topic root: it holds a control character"},
             RootCase{"plant\xC2\x85line", "",
                      "'plant\xC2\x85line' is no topic root: it holds a control character"},
             RootCase{longest + "a", "",
                      "'" + longest + "a' is no topic root: it is longer than 128 characters"},
             RootCase{"plant\xC3(", "", "the topic root is not UTF-8 text"},
             RootCase{"\xC0\xAF", "", "the topic root is not UTF-8 text"},
             RootCase{"\xED\xA0\x80", "", "the topic root is not UTF-8 text"},
             RootCase{"plant\xF0\x9F", "", "the topic root is not UTF-8 text"},
         }) {
        SCOPED_TRACE(c.text);
        const TopicRootParse parsed = parseTopicRoot(c.text);
        EXPECT_EQ(parsed.root, c.root);
        EXPECT_EQ(parsed.error, c.error);
    }
}

} // namespace
} // namespace kelvara
