#include "capture/InstrumentModels.h"

namespace kelvara {

namespace {

constexpr ModelLineSettings kMacbethLine{1200, 8, 2};
constexpr ModelLineSettings kXRiteLine{1200, 7, 1};
constexpr ModelLineSettings kEightAndOneLine{1200, 8, 1}; // TC-6DS and X-Rite 504

using Colour = ColourGroupOnPick;

} // namespace

const std::vector<InstrumentModel>& InstrumentModels() {
    // Thresholds: one less than the last position the model's fields reach
    // (DispatchReading.cpp); the TC-6DS asks for six characters.
    static const std::vector<InstrumentModel> models = {
        {kMacbethRd1151pb, "Macbeth RD-1151PB", 23, kMacbethLine, true, Colour::Enable, ""},
        {kMacbethRd1255, "Macbeth RD-1255", 26, kMacbethLine, true, Colour::Enable, ""},
        {kXRiteSingle, "X-Rite Single", 4, kXRiteLine, true, Colour::Disable, ""},
        {kXRite3Color, "X-Rite 3Color", 16, kXRiteLine, true, Colour::Disable, ""},
        {kXRiteAll, "X-Rite All", 22, kXRiteLine, true, Colour::Disable, ""},
        // It delivers nothing; picking it asks it to send.
        {kMacbethRd914, "Macbeth RD-914", std::nullopt, kMacbethLine, true, Colour::Enable, "*2\r"},
        {kMacbethRd918, "Macbeth RD-918", 7, kMacbethLine, true, Colour::DirectAndDisable, ""},
        {kTc6dsDensity, "TC-6DS Density", 5, kEightAndOneLine, true, Colour::DirectAndDisable, ""},
        {kTc6dsReflection, "TC-6DS Reflection", 5, kEightAndOneLine, true, Colour::DirectAndDisable,
         ""},
        // The window has no preset for the X-Rite 504.
        {kXRite504Single, "X-Rite 504 Single", 5, kEightAndOneLine, false, Colour::Leave, ""},
        {kXRite504All, "X-Rite 504 All", 26, kEightAndOneLine, false, Colour::Leave, ""},
    };
    return models;
}

const InstrumentModel* FindInstrumentModel(int index) {
    const std::vector<InstrumentModel>& models = InstrumentModels();
    if (index < 0 || static_cast<std::size_t>(index) >= models.size())
        return nullptr;
    return &models[static_cast<std::size_t>(index)];
}

} // namespace kelvara
