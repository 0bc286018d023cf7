/*
 * Pins the text the plant receives and the operator sees: JSON values, topic names, payloads and
 * the line on the link's state. Each test hands fixed input to a function and compares the whole
 * result, so key order, spacing and escapes count as part of the format. The tests share no state
 * and can run in any order.
 */
#include "plant/PlantMessages.h"
#include "plant/PlantPublisher.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

struct Pair {
    const char* in;
    const char* out;
};

// A value is a JSON number exactly when it is a decimal number, with either mark.
TEST(PlantMessagesTest, NumbersAsNumbersTheRestAsStrings) {
    // Down to "0" the rows give bare numbers, rewritten where JSON would refuse the spelling: "+2"
    // loses its sign, ".5" gains a zero, "1," style marks become points. From "1e999" on they are
    // quoted: that one is too large for a double, and "0x10" and "nan" are no JSON numbers
    // although C's number parsing takes them.
    for (const Pair& value : {Pair{"1.47", "1.47"},
                              Pair{"1,535", "1.535"},
                              Pair{"  0.630 ", "0.63"},
                              Pair{"-0.05", "-0.05"},
                              Pair{"+2", "2"},
                              Pair{".5", "0.5"},
                              Pair{"1.", "1"},
                              Pair{"1e3", "1000"},
                              Pair{"0", "0"},
                              Pair{"1e999", "\"1e999\""},
                              Pair{"1,2,3", "\"1,2,3\""},
                              Pair{"1.2.3", "\"1.2.3\""},
                              Pair{"", "\"\""},
                              Pair{"-", "\"-\""},
                              Pair{"1e", "\"1e\""},
                              Pair{"0x10", "\"0x10\""},
                              Pair{"nan", "\"nan\""},
                              Pair{"D  1.45", "\"D  1.45\""},
                              Pair{"a\"b\\c", "\"a\\\"b\\\\c\""},
                              Pair{"\t\x01\x7f", "\"\\t\\u0001\\u007f\""},
                              Pair{"Grün", "\"Grün\""}})
        EXPECT_EQ(jsonValue(value.in), value.out) << value.in;
}

// No character from outside can make a wildcard or another level of a topic.
TEST(PlantMessagesTest, OnlySafeCharactersReachTheTopic) {
    // Replacement goes byte by byte: the ü of "Grün" is two bytes in UTF-8 and leaves two
    // underscores. An empty name becomes "station", so the topic keeps its level, and an overlong
    // name is cut, not refused.
    for (const Pair& name :
         {Pair{"press-1", "press-1"}, Pair{"Press_2.hall", "Press_2.hall"},
          Pair{"press/1", "press_1"}, Pair{"+", "_"}, Pair{"#", "_"}, Pair{"a b\n", "a_b_"},
          Pair{"", "station"}, Pair{"Grün", "Gr__n"},
          Pair{"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
               "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}})
        EXPECT_EQ(safeStationName(name.in), name.out) << name.in;
}

TEST(PlantMessagesTest, ReadingAndOutcomePayloads) {
    const PlantReading reading{"2026-12-15T18:30:05.123+01:00",
                               "2026-12-15T18:30:05.123+01:00",
                               "X-Rite All",
                               "Direct",
                               {"1.47", "0,41", "0.63", "E"}};
    // One array may mix numbers and strings: "0,41" goes out as 0.41, while "E" stays quoted.
    EXPECT_EQ(readingPayload("press-1", reading),
              "{\"reading\": \"2026-12-15T18:30:05.123+01:00\", \"station\": \"press-1\", "
              "\"time\": \"2026-12-15T18:30:05.123+01:00\", \"model\": \"X-Rite All\", "
              "\"colour\": \"Direct\", \"values\": [1.47, 0.41, 0.63, \"E\"]}");
    // The outcome repeats the reading's stamp beside its own later time, which lets a receiver
    // match the two messages.
    EXPECT_EQ(
        outcomePayload({"2026-12-15T18:30:05.123+01:00", "2026-12-15T18:30:06.000+01:00",
                        "Stopped: \"busy\""}),
        "{\"reading\": \"2026-12-15T18:30:05.123+01:00\", "
        "\"time\": \"2026-12-15T18:30:06.000+01:00\", \"outcome\": \"Stopped: \\\"busy\\\"\"}");
    EXPECT_EQ(readingsTopic("kelvara", "press-1"), "kelvara/press-1/readings");
    // A root of several levels goes in front unchanged.
    EXPECT_EQ(outcomesTopic("plant/site/line", "press-1"), "plant/site/line/press-1/outcomes");
    EXPECT_EQ(statusTopic("kelvara", "press-1"), "kelvara/press-1/status");
}

TEST(PlantMessagesTest, StateTexts) {
    using S = PlantLinkState;
    // A count of zero is left out; when connected, a count above zero replaces the word
    // "connected".
    EXPECT_EQ(plantStateText({S::Connected, "", 0}), "Plant: connected");
    EXPECT_EQ(plantStateText({S::Connected, "", 12}), "Plant: 12 messages waiting");
    EXPECT_EQ(plantStateText({S::Connecting, "", 0}), "Plant: connecting");
    EXPECT_EQ(plantStateText({S::CannotConnect, "no answer from mqtt://h:1883", 3}),
              "Plant: cannot connect: no answer from mqtt://h:1883 (3 messages waiting)");
}

} // namespace
} // namespace kelvara
