/*
 * Checks that a model can be found by its index and by its name, and that both ways lead to the
 * same entry. The first test walks the list as it stands; the second goes through the constants of
 * the built-in models. Pointers are compared, so a lookup that returned an equal copy would fail.
 */
#include "capture/InstrumentModels.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

namespace kelvara {
namespace {

// The window, the simulator and the session scripts find a model by its index or its
// name: each must lead to one model.
TEST(InstrumentModels, EachIsFoundByItsIndexAndNamedOnce) {
    const auto& models = InstrumentModels();
    std::set<std::string> names;
    for (std::size_t position = 0; position < models.size(); ++position) {
        const InstrumentModel& model = models[position];
        EXPECT_EQ(model.index, static_cast<int>(position)) << model.name;
        EXPECT_EQ(FindInstrumentModel(model.index), &model) << model.name;
        EXPECT_FALSE(std::string(model.name).empty()) << "model " << position;
        // insert() reports false for a name already in the set, which is how a second use is
        // found.
        EXPECT_TRUE(names.insert(model.name).second) << model.name << " twice";
    }
    EXPECT_EQ(FindInstrumentModel(-1), nullptr);
    // Indexes start at 0, so the size is the first one past the end.
    EXPECT_EQ(FindInstrumentModel(static_cast<int>(models.size())), nullptr);
}

// Tests and the window name the built-in models by these constants.
TEST(InstrumentModels, TheBuiltInOnesStandWhereTheirConstantsSay) {
    const struct {
        int index;
        const char* name;
    } cases[] = {
        {kMacbethRd1151pb, "Macbeth RD-1151PB"},
        {kMacbethRd1255, "Macbeth RD-1255"},
        {kXRiteSingle, "X-Rite Single"},
        {kXRite3Color, "X-Rite 3Color"},
        {kXRiteAll, "X-Rite All"},
        {kMacbethRd914, "Macbeth RD-914"},
        {kMacbethRd918, "Macbeth RD-918"},
        {kTc6dsDensity, "TC-6DS Density"},
        {kTc6dsReflection, "TC-6DS Reflection"},
        {kXRite504Single, "X-Rite 504 Single"},
        {kXRite504All, "X-Rite 504 All"},
    };
    // Fails when a built-in model is added without a row here.
    EXPECT_EQ(BuiltInModelCount(), std::size(cases));
    for (const auto& c : cases) {
        ASSERT_NE(FindInstrumentModel(c.index), nullptr) << c.name;
        EXPECT_EQ(FindInstrumentModel(c.index)->name, c.name);
        EXPECT_EQ(FindInstrumentModelNamed(c.name), FindInstrumentModel(c.index));
    }
    // A name must match as a whole: "X-Rite" begins several names and finds none.
    EXPECT_EQ(FindInstrumentModelNamed("X-Rite"), nullptr);
    EXPECT_EQ(FindInstrumentModelNamed(""), nullptr);
}

} // namespace
} // namespace kelvara
