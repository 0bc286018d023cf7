#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace kelvara {

// The model index: the position of the instrument in the window's model list, or -1
// when none is selected. Every capture operation takes it as a plain int, since the
// window may hand over any position.
constexpr int kMacbethRd1151pb = 0;
constexpr int kMacbethRd1255 = 1;
constexpr int kXRiteSingle = 2;
constexpr int kXRite3Color = 3;
constexpr int kXRiteAll = 4;
constexpr int kMacbethRd914 = 5;
constexpr int kMacbethRd918 = 6;
constexpr int kTc6dsDensity = 7;
constexpr int kTc6dsReflection = 8;
constexpr int kXRite504Single = 9;
constexpr int kXRite504All = 10;

// The line settings an instrument uses; none of the models uses parity.
struct ModelLineSettings {
    unsigned long baudRate;
    unsigned dataBits;
    unsigned stopBits;
};

// What picking a model in the window does to the Color group.
enum class ColourGroupOnPick {
    Enable,           // the readings hold all four colours: any choice counts
    Disable,          // one value whatever the choice; the choice is left as it is
    DirectAndDisable, // one value, shown as Direct
    Leave,            // the group stays as it is
};

// One instrument model: everything the window, the capture and the simulator know of it.
struct InstrumentModel {
    int index;        // the position in the window's model list
    const char* name; // the list's entry
    // The length a reading line must exceed to be complete (CompletionThreshold.h);
    // none when the model's lines are complete once their CR LF arrives.
    std::optional<std::size_t> completionThreshold;
    ModelLineSettings line; // the instrument's usual line settings
    bool pickShowsLine;     // whether picking the model shows `line` in the window's lists
    ColourGroupOnPick colourGroup;
    const char* commandOnPick; // sent to the instrument when picked, if not empty
};

// The models in the order of the window's model list: entry i has index i.
const std::vector<InstrumentModel>& InstrumentModels();

// The model at that index, or null for -1 or any other index outside the list.
const InstrumentModel* FindInstrumentModel(int index);

} // namespace kelvara
