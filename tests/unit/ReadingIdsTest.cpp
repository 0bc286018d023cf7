// Reading ids never repeat: not within a run while the clock stands still or goes back,
// not across restarts, and not between stations; within a run they sort by time.
#include "session/ReadingIds.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace kelvara;

namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

const system_clock::time_point kNoon{milliseconds(1796126400000)}; // 2026-12-01T12:00:00Z

} // namespace

TEST(ReadingIdsTest, NoIdRepeatsAcrossRestartsClockStepsAndStations) {
    // Each run: a new generator (a restart, or another station) with randomness of its
    // own, and the clock's steps.
    const struct {
        const char* run;
        std::uint64_t seed;
        std::vector<milliseconds> clock; // from noon, one per reading
    } runs[] = {
        {"first", 1, {milliseconds(0), milliseconds(0), milliseconds(0), milliseconds(5)}},
        // The clock set back an hour by a time server, then standing still.
        {"clock set back", 2, {milliseconds(6), -milliseconds(3600000), -milliseconds(3600000)}},
        // A restart at the very moment of the first run, and another station beside it.
        {"restart", 3, {milliseconds(0), milliseconds(0), milliseconds(5)}},
        {"second station", 4, {milliseconds(0), milliseconds(0), milliseconds(5)}},
    };
    const std::regex uuidVersion7(
        "[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (const auto& run : runs) {
        ReadingIds ids(run.seed);
        std::string last;
        for (const milliseconds step : run.clock) {
            const std::string id = ids.next(kNoon + step);
            EXPECT_TRUE(std::regex_match(id, uuidVersion7)) << run.run << ": " << id;
            EXPECT_TRUE(seen.insert(id).second) << run.run << ": " << id << " repeats";
            EXPECT_LT(last, id) << run.run << ": ids of a run grow";
            last = id;
        }
    }
}

// The id begins with the millisecond it was made in, so ids of a plant sort by time.
TEST(ReadingIdsTest, AnIdBeginsWithItsMillisecond) {
    ReadingIds ids(7);
    const std::string id = ids.next(kNoon);
    // 1796126400000 ms = 0x01a23179de00
    EXPECT_EQ(id.substr(0, 13), "01a23179-de00") << id;
    EXPECT_LT(id, ReadingIds(8).next(kNoon + milliseconds(1)));
}

// Thousands of readings in one millisecond move on into the next, never wrapping round.
TEST(ReadingIdsTest, AFullMillisecondMovesOnToTheNext) {
    ReadingIds ids(9);
    std::string last;
    for (int i = 0; i < 5000; ++i) {
        const std::string id = ids.next(kNoon);
        ASSERT_LT(last, id) << "reading " << i;
        last = id;
    }
}
