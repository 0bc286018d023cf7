/*
 * Checks a text log that is cut into lines at CR LF, and the function that adds an instrument's
 * block to it. AppendReceivedBlock drops lines from the front while the log's length plus the
 * block's would pass 2000, then writes the block in the form its model calls for and returns how
 * many lines it dropped. The cap tests build logs of exact length to sit on either side of that
 * limit; the transform tests start from a finished banner line, so whatever follows it is what the
 * block added.
 */
#include "capture/ReceivedLog.h"
#include "capture/InstrumentModels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvara {
namespace {

// Builds the text one char at a time so that zero bytes and values above 127 can stand in a block.
std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (int v : values) {
        text += static_cast<char>(v);
    }
    return text;
}

TEST(ReceivedLogLines, OnlyCrLfEndsALine) {
    struct Case {
        std::string text;
        int index;
        std::string line;
    };
    // A lone CR or LF stays inside its line, so "\r\r\n\nb" is "\r" and then "\nb". An index below
    // zero or past the last line gives an empty text, the same as an empty line does.
    const std::vector<Case> cases = {
        {"a\r\nb", 0, "a"},
        {"a\r\nb", 1, "b"},
        {"a\r\nb", 2, ""},
        {"a\r\n", 1, ""},
        {"", 0, ""},
        {"a\rb\nc", 0, "a\rb\nc"},
        {"a\n\r\nb", 0, "a\n"},
        {"\r\r\n\nb", 0, "\r"},
        {"\r\r\n\nb", 1, "\nb"},
        {"a\r\n\r\nc", 1, ""},
        {"a\r\n\r\nc", 2, "c"},
        {"a\r\nb", -1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReceivedLog(c.text).Line(c.index), c.line)
            << "line " << c.index << " of \"" << c.text << "\"";
    }
}

// With no CR LF in the text the whole of it is the first line, so removing that line empties the
// log.
TEST(ReceivedLogLines, RemoveFirstLineTakesItsCrLfOrEverything) {
    struct Case {
        std::string before;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"a\r\nb\r\nc", "b\r\nc"}, {"a\r\n", ""}, {"a\rb\nc", ""}, {"\r\nb", "b"}, {"", ""},
    };
    for (const Case& c : cases) {
        ReceivedLog log(c.before);
        log.RemoveFirstLine();
        EXPECT_EQ(log.Text(), c.after) << "from \"" << c.before << "\"";
    }
}

TEST(ReceivedLogLines, EveryChangeOfTextChangesTheRevision) {
    ReceivedLog log;
    auto revision = log.Revision();
    // Moves the remembered revision on at each call, so each check covers only the change made
    // just before it.
    const auto changed = [&] {
        const bool result = log.Revision() != revision;
        revision = log.Revision();
        return result;
    };
    log.AddLine("banner");
    EXPECT_TRUE(changed());
    EXPECT_EQ(log.Text(), "banner\r\n");
    log.Append("x");
    EXPECT_TRUE(changed());
    log.RemoveFirstLine();
    EXPECT_TRUE(changed());
    EXPECT_EQ(log.Text(), "x");
    log.Clear();
    EXPECT_TRUE(changed());
    EXPECT_EQ(log.Text(), "");
}

// A log of `length` characters: the banner line, then one unterminated line of dots.
ReceivedLog logOfLength(std::size_t length) {
    // `length` must be at least the banner's 8 characters, or the unsigned subtraction wraps
    // round.
    const std::string banner = "banner\r\n";
    return ReceivedLog(banner + std::string(length - banner.size(), '.'));
}

TEST(AppendReceivedBlockCap, ASumOfExactly2000RemovesNothing) {
    ReceivedLog log = logOfLength(1990);
    const std::string before = log.Text();

    EXPECT_EQ(AppendReceivedBlock(log, std::string(10, 'x'), kMacbethRd918), 0u);
    EXPECT_EQ(log.Text(), before + std::string(10, 'x'));
}

// 1990 + 11 is one too many; dropping the banner's 8 characters, CR LF included, leaves 1982 + 11
// = 1993.
TEST(AppendReceivedBlockCap, ASumOf2001RemovesTheBannerFirst) {
    ReceivedLog log = logOfLength(1990);

    EXPECT_EQ(AppendReceivedBlock(log, std::string(11, 'x'), kMacbethRd918), 1u);
    EXPECT_EQ(log.Text(), std::string(1982, '.') + std::string(11, 'x'));
}

TEST(AppendReceivedBlockCap, OneBlockRemovesAsManyLinesAsItNeeds) {
    ReceivedLog log("banner\r\n" + std::string(6, 'a') + "\r\n" + std::string(6, 'b') + "\r\n" +
                    std::string(1976, 'c')); // 8 + 8 + 8 + 1976 = 2000
    const std::string block(17, 'x');        // needs 17 characters: three lines of 8

    EXPECT_EQ(AppendReceivedBlock(log, block, kMacbethRd918), 3u);
    EXPECT_EQ(log.Text(), std::string(1976, 'c') + block);
}

// The only line has no CR LF, so making room empties the log and counts as one line. Room is made
// before the block goes in; the other way round, the block would be lost with that line.
TEST(AppendReceivedBlockCap, AnOverlongLastLineIsRemovedAndTheBlockStartsAfresh) {
    ReceivedLog log(std::string(1990, 'a'));

    EXPECT_EQ(AppendReceivedBlock(log, std::string(80, 'x'), kMacbethRd918), 1u);
    EXPECT_EQ(log.Text(), std::string(80, 'x'));
}

// Each byte 128 is written as "-128", so 10 bytes become 40 characters. The cap sees 1990 + 10 =
// 2000 and removes nothing, and the log ends up longer than 2000.
TEST(AppendReceivedBlockCap, TheTc6dsCapCountsTheBlockAsReceived) {
    const std::string block = bytes({128, 128, 128, 128, 128, 128, 128, 128, 128, 128});
    for (int model : {kTc6dsDensity, kTc6dsReflection}) {
        ReceivedLog log = logOfLength(1990);
        EXPECT_EQ(AppendReceivedBlock(log, block, model), 0u) << "model " << model;
        EXPECT_EQ(log.Length(), 1990u + 40u) << "model " << model;
    }
}

TEST(AppendReceivedBlockTransform, EachModelWritesTheBlockItsOwnWay) {
    struct Case {
        int model;
        std::string block;
        std::string inserted;
    };
    // The TC-6DS models write each byte as a signed decimal with nothing between: 1, 42, 255 gives
    // "1", "42", "-1". X-Rite Single adds an LF after every CR, even one that already has its LF.
    // The other models here, and the index -1, leave the block as it is.
    const std::vector<Case> cases = {
        {kTc6dsDensity, bytes({1, 42, 255}), "142-1"},
        {kTc6dsDensity, bytes({0}), "0"},
        {kTc6dsDensity, bytes({13, 10}), "1310"},
        {kTc6dsDensity, bytes({127, 128}), "127-128"},
        {kTc6dsReflection, bytes({1, 42, 255}), "142-1"},
        {kTc6dsReflection, bytes({5, 3, 2, 1, 0, 0}), "532100"},
        {kXRiteSingle, "1.23\r", "1.23\r\n"},
        {kXRiteSingle, "a\r\nb", "a\r\n\nb"},
        {kXRiteSingle, "\r\r", "\r\n\r\n"},
        {kXRiteSingle, "a\nb", "a\nb"},
        {kMacbethRd1151pb, "a\rb\nc\r\n", "a\rb\nc\r\n"},
        {kXRite504All, bytes({0, 200, 13}), bytes({0, 200, 13})},
        {kMacbethRd914, "*2\r", "*2\r"},
        {-1, "a\r", "a\r"},
        {11, bytes({255}), bytes({255})},
    };
    for (const Case& c : cases) {
        ReceivedLog log("banner\r\n");
        AppendReceivedBlock(log, c.block, c.model);
        EXPECT_EQ(log.Text(), "banner\r\n" + c.inserted) << "model " << c.model;
    }
}

TEST(AppendReceivedBlockTransform, OnlyACrLfInTheLogEndsALine) {
    ReceivedLog log("banner\r\n");
    AppendReceivedBlock(log, bytes({13, 10, 13}), kTc6dsDensity);
    EXPECT_EQ(log.Line(1), "131013");
    EXPECT_EQ(log.Line(2), "");

    AppendReceivedBlock(log, "\r\nx\ry\n", kMacbethRd918);
    EXPECT_EQ(log.Line(2), "x\ry\n");

    AppendReceivedBlock(log, "z\r", kXRiteSingle);
    EXPECT_EQ(log.Line(2), "x\ry\nz");
    EXPECT_EQ(log.Line(3), "");
}

} // namespace
} // namespace kelvara
