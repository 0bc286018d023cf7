#pragma once

#include <string>
#include <vector>

namespace kelvara {

// What each value that DispatchReading cuts from a model's line measures, in the order
// of the values, as the model's layout names it: the channel's letter as the line labels
// it ("C", "M", "Y", "K", or "V" for the visual density), or "" for a value the line gives
// no channel (the whole line, the Macbeth RD-918's density, a TC-6DS value). X-Rite All,
// for instance: "C", "M", "Y", "V", since its line "V0.04 C1.11 M2.22 Y3.33" puts the
// visual first and the cells take it last. Empty where the model or colour gives no
// values.
std::vector<std::string> ValueChannels(int modelIndex, int colorIndex);

} // namespace kelvara
