/*
 * Checks which value texts and cursor keys DispatchReading sends for a line, a model and a colour,
 * by comparing the ordered list of calls that a RecordingDelivery has noted. Field and NthNumber,
 * which cut a value from a line by position or by count, are tested first on lines of their own.
 * The table tests go through dispatch(), which starts each call with an empty record. The failure
 * tests hold their own recorder, because they look at it after an exception.
 */
#include "capture/DispatchReading.h"
#include "RecordingDelivery.h"
#include "capture/Field.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvara {
namespace {

using Calls = std::vector<std::string>;

// Every position of this line holds a different character, so each field names where
// it was cut: position 1 is 'a', 26 is 'z', 27 is '0'.
const std::string kLine = "abcdefghijklmnopqrstuvwxyz0123456789";

// An exception from DispatchReading passes through here and takes the recorded calls with it, so
// use this only where the row is expected to finish.
Calls dispatch(const std::string& line, int model, int colour) {
    RecordingDelivery delivery;
    DispatchReading(line, model, colour, delivery);
    return delivery.calls;
}

// Start is a position counted from 1, and a field that runs past the end of the line is shortened
// instead of refused.
TEST(Field, CountsFromOneAndNeverFails) {
    struct Case {
        std::string line;
        int start;
        int count;
        std::string field;
    };
    // Of six characters, start 3 with count 4 just reaches the end, start 4 leaves "def", and
    // start 7, one past the end, leaves nothing. Start 0 gives an empty field too; it is not taken
    // as the first position.
    const std::vector<Case> cases = {
        {"abcdef", 1, 4, "abcd"}, {"abcdef", 3, 4, "cdef"}, {"abcdef", 4, 4, "def"},
        {"abcdef", 6, 4, "f"},    {"abcdef", 7, 4, ""},     {"", 1, 4, ""},
        {"abcdef", 0, 4, ""},     {"abcdef", 2, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Field(c.line, c.start, c.count), c.field)
            << "(" << c.start << ", " << c.count << ") of \"" << c.line << "\"";
    }
}

// A number is digits with a decimal point and digits after it, and a sign right before
// them; anything else separates numbers.
TEST(NthNumber, FindsTheNumbersOfALineInOrder) {
    struct Case {
        std::string line;
        int number;
        std::string found; // "none" where there is none
    };
    // Numbers count from 1, so 0 and -1 find nothing. "12-34" holds 12 and then -34, and "1.2.3"
    // holds 1.2 and then 3.
    const std::vector<Case> cases = {
        {"L* 52.31 a* -3.10 b* 12.77", 1, "52.31"},
        {"L* 52.31 a* -3.10 b* 12.77", 2, "-3.10"},
        {"L* 52.31 a* -3.10 b* 12.77", 3, "12.77"},
        {"L* 52.31 a* -3.10 b* 12.77", 4, "none"},
        {"V1.45", 1, "1.45"},
        {"V 1.62,C 1.45", 2, "1.45"},
        {"+7 -0", 1, "+7"},
        {"+7 -0", 2, "-0"},
        {"12-34", 2, "-34"},   // a sign right before digits belongs to them
        {"1.2.3", 2, "3"},     // a second decimal point ends the number
        {"5. and .5", 1, "5"}, // a point without digits after it is no part of it
        {"5. and .5", 2, "5"},
        {"- 3", 1, "3"}, // nor is a sign apart from the digits
        {"ERR", 1, "none"},
        {"", 1, "none"},
        {"1 2", 0, "none"},
        {"1 2", -1, "none"},
    };
    for (const Case& c : cases) {
        // The span's position counts from 0, as substr needs it, although the number asked for
        // counts from 1.
        const std::optional<NumberSpan> span = NthNumber(c.line, c.number);
        EXPECT_EQ(span ? c.line.substr(span->at, span->length) : "none", c.found)
            << "number " << c.number << " of \"" << c.line << "\"";
    }
}

TEST(DispatchReading, EachModelAndColourDeliversItsRow) {
    struct Case {
        int model;
        int colour;
        std::string line;
        Calls calls;
    };
    // Positions show in the letters: "put uvwx" is the field from 21 to 24. When several values go
    // out, "key 1" follows each but the last. "keys 0222" is one call that sends four keys
    // together, where other rows send them one by one. The TC-6DS takes the first four characters
    // in reverse: "5321" becomes 1235, delivered as 1.235 for density and 123.5 for reflection. A
    // short line still sends every key of its row, so the cursor makes the same moves around an
    // empty value.
    const std::vector<Case> cases = {
        {kMacbethRd1151pb, kColorDirect, kLine, {"put " + kLine, "key 0"}},
        {kMacbethRd1151pb, kColorY, kLine, {"put uvwx", "key 0"}},
        {kMacbethRd1151pb, kColorM, kLine, {"put opqr", "key 0"}},
        {kMacbethRd1151pb, kColorC, kLine, {"put ijkl", "key 0"}},
        {kMacbethRd1151pb, kColorK, kLine, {"put cdef", "key 0"}},
        {kMacbethRd1151pb,
         kColorCmyk,
         kLine,
         {"put ijkl", "key 1", "put opqr", "key 1", "put uvwx", "key 1", "put cdef", "key 0",
          "key 2", "key 2", "key 2"}},
        {kMacbethRd1151pb, -1, kLine, {}},
        {kMacbethRd1151pb, 6, kLine, {}},
        {kMacbethRd1255, kColorDirect, kLine, {"put " + kLine, "key 0"}},
        {kMacbethRd1255, kColorY, kLine, {"put xyz0", "key 0"}},
        {kMacbethRd1255, kColorM, kLine, {"put qrst", "key 0"}},
        {kMacbethRd1255, kColorC, kLine, {"put jklm", "key 0"}},
        {kMacbethRd1255, kColorK, kLine, {"put cdef", "key 0"}},
        {kMacbethRd1255,
         kColorCmyk,
         kLine,
         {"put jklm", "key 1", "put qrst", "key 1", "put xyz0", "key 1", "put cdef", "key 0",
          "key 2", "key 2", "key 2"}},
        {kMacbethRd1255, 6, kLine, {}},
        {kXRiteSingle, kColorDirect, kLine, {"put bcde", "key 0"}},
        {kXRite3Color,
         kColorDirect,
         kLine,
         {"put bcde", "key 1", "put hijk", "key 1", "put nopq", "key 0", "key 2", "key 2"}},
        {kXRiteAll,
         kColorDirect,
         kLine,
         {"put hijk", "key 1", "put nopq", "key 1", "put tuvw", "key 1", "put bcde", "key 0",
          "key 2", "key 2", "key 2"}},
        {kMacbethRd914, kColorDirect, kLine, {}},
        {kMacbethRd918, kColorDirect, kLine, {"put defgh", "key 0"}},
        {kTc6dsDensity, kColorDirect, "532100", {"put 1.235", "key 0"}},
        {kTc6dsReflection, kColorDirect, "532100", {"put 123.5", "key 0"}},
        {kXRite504Single, kColorDirect, kLine, {"put cdef", "key 0"}},
        {kXRite504All,
         kColorDirect,
         kLine,
         {"put cdef", "key 1", "put jklm", "key 1", "put qrst", "key 1", "put xyz0", "keys 0222"}},
        {-1, kColorDirect, kLine, {}},
        {11, kColorDirect, kLine, {}},
        // Lines shorter than their fields: shortened or empty values, no failure.
        {kMacbethRd1151pb,
         kColorCmyk,
         "abcdefghijk",
         {"put ijk", "key 1", "put ", "key 1", "put ", "key 1", "put cdef", "key 0", "key 2",
          "key 2", "key 2"}},
        {kMacbethRd1151pb, kColorDirect, "", {"put ", "key 0"}},
        {kMacbethRd918, kColorDirect, "", {"put ", "key 0"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dispatch(c.line, c.model, c.colour), c.calls)
            << "model " << c.model << ", colour " << c.colour << ", line \"" << c.line << "\"";
    }
}

// The loop runs over the model constants as numbers, so it relies on the two four-colour models
// standing before kXRiteSingle and the rest following without a gap.
TEST(DispatchReading, OnlyTheMacbethFourColourModelsReadTheColour) {
    for (int model = kXRiteSingle; model <= kXRite504All; ++model) {
        // The TC-6DS models convert their text to a number, and the letters of kLine would raise a
        // conversion error instead of giving calls to compare.
        const std::string line =
            model == kTc6dsDensity || model == kTc6dsReflection ? "532100" : kLine;
        const Calls direct = dispatch(line, model, kColorDirect);
        // The range goes past both ends of the colours, since a model that ignores the colour must
        // ignore an invalid one as well.
        for (int colour = -1; colour <= 6; ++colour) {
            EXPECT_EQ(dispatch(line, model, colour), direct)
                << "model " << model << ", colour " << colour;
        }
    }
}

TEST(DispatchReading, AFailureEndsTheRowAndKeepsWhatWasDelivered) {
    RecordingDelivery delivery;
    // This is the third value of the row, so two values with their keys come before it, and its
    // own key, the last value and the closing keys would come after it.
    delivery.failing = "put tuvw";

    EXPECT_THROW(DispatchReading(kLine, kXRiteAll, kColorDirect, delivery), Exception);
    EXPECT_EQ(delivery.calls, (Calls{"put hijk", "key 1", "put nopq", "key 1"}));
}

TEST(DispatchReading, ATc6dsTextThatIsNoNumberFailsBeforeAnyDelivery) {
    RecordingDelivery delivery;
    try {
        // The first four characters, "1-23", are reversed to "32-1", which has a sign inside it
        // and so cannot be converted. The try block is used because the message is checked along
        // with the type.
        DispatchReading("1-2345", kTc6dsDensity, kColorDirect, delivery);
        FAIL() << "no conversion error";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "'32-1' is not a valid floating point value");
    }
    // The conversion has to come before the first put, or half a reading would already have been
    // typed when it fails.
    EXPECT_TRUE(delivery.calls.empty());
}

} // namespace
} // namespace kelvara
