// The diagnostic log's file: lines go on across runs, and the file rotates before it
// would pass its bound, keeping the newest lines in order and no more older files than
// allowed.
#include "common/RotatingLogFile.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

using namespace kelvara;
using kelvara::test::contents;
using kelvara::test::TestFolder;

using RotatingLogFileTest = TestFolder;

TEST_F(RotatingLogFileTest, RotatesBeforeTheBoundAndKeepsTheNewestFiles) {
    // Lines of nine bytes with their line end, three to a file of at most 30 bytes.
    const auto line = [](int n) { return "line " + std::to_string(100 + n); };
    {
        RotatingLogFile log(path("log"), "kelvara", 30, 2);
        for (int n = 0; n < 5; ++n)
            log.write(line(n));
        EXPECT_EQ(contents(log.path(1)), "line 100\nline 101\nline 102\n");
        EXPECT_EQ(contents(log.path()), "line 103\nline 104\n");
    }
    // The next run goes on in the same file, then rotates it.
    RotatingLogFile log(path("log"), "kelvara", 30, 2);
    for (int n = 5; n < 11; ++n)
        log.write(line(n));
    EXPECT_EQ(contents(log.path()), "line 109\nline 110\n");
    EXPECT_EQ(contents(log.path(1)), "line 106\nline 107\nline 108\n");
    EXPECT_EQ(contents(log.path(2)), "line 103\nline 104\nline 105\n");
    EXPECT_FALSE(std::filesystem::exists(log.path(3)));
    EXPECT_EQ(log.path(2).filename(), "kelvara.2.log");
}

// A line longer than the bound still goes in, alone in its file.
TEST_F(RotatingLogFileTest, ALineLongerThanTheBoundIsKept) {
    RotatingLogFile log(path("log"), "kelvara", 8, 1);
    log.write("short");
    log.write("a line of more than eight bytes");
    log.write("next");
    EXPECT_EQ(contents(log.path(1)), "a line of more than eight bytes\n");
    EXPECT_EQ(contents(log.path()), "next\n");
}

// A folder that cannot be made loses the lines, not the program.
TEST_F(RotatingLogFileTest, AFolderThatCannotBeMadeDropsTheLines) {
    std::ofstream(path("log")) << "a file";
    RotatingLogFile log(path("log"), "kelvara", 30, 2);
    log.write("lost");
    EXPECT_EQ(contents(path("log")), "a file");
}
