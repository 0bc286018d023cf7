#include "capture/InstrumentModels.h"

#include <gtest/gtest.h>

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
        EXPECT_TRUE(names.insert(model.name).second) << model.name << " twice";
    }
    EXPECT_EQ(FindInstrumentModel(-1), nullptr);
    EXPECT_EQ(FindInstrumentModel(static_cast<int>(models.size())), nullptr);
}

} // namespace
} // namespace kelvara
