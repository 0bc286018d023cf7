#pragma once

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

// The colour index: the position of the channel in the window's Color group. It
// matters only for the two Macbeth models whose readings hold all four colours.
constexpr int kColorDirect = 0;
constexpr int kColorY = 1;
constexpr int kColorM = 2;
constexpr int kColorC = 3;
constexpr int kColorK = 4;
constexpr int kColorCmyk = 5;

// The move codes of the navigation keys that follow a value.
constexpr int kMoveLineEnd = 0;
constexpr int kMoveRight = 1;
constexpr int kMoveLeft = 2;
constexpr int kMoveTab = 3;

} // namespace kelvara
