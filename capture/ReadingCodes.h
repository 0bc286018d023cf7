#pragma once

namespace kelvara {

// The colour index: the position of the channel in the window's Color group. It
// matters only for the two Macbeth models whose readings hold all four colours.
constexpr int kColorDirect = 0;
constexpr int kColorY = 1;
constexpr int kColorM = 2;
constexpr int kColorC = 3;
constexpr int kColorK = 4;
constexpr int kColorCmyk = 5;

// The Color group's entries, by colour index; empty for none.
inline const char* ColourName(int colorIndex) {
    static const char* const kNames[] = {"Direct", "Y", "M", "C", "K", "C M Y K"};
    return colorIndex >= 0 && colorIndex <= kColorCmyk ? kNames[colorIndex] : "";
}

// The move codes of the navigation keys that follow a value.
constexpr int kMoveLineEnd = 0;
constexpr int kMoveRight = 1;
constexpr int kMoveLeft = 2;
constexpr int kMoveTab = 3;

// The line-end choice: the position in the window's Enter/Tab group, which says the key
// that kMoveLineEnd stands for.
constexpr int kLineEndEnter = 0;
constexpr int kLineEndTab = 1;

} // namespace kelvara
