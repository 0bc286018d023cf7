#include "capture/ValueChannels.h"

#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"

namespace kelvara {

namespace {

// The two Macbeth four-colour models: the colour picked, or C, M, Y and K for "C M Y K";
// Direct puts the whole line.
std::vector<std::string> macbethChannels(int colorIndex) {
    switch (colorIndex) {
    case kColorDirect:
        return {""};
    case kColorY:
        return {"Y"};
    case kColorM:
        return {"M"};
    case kColorC:
        return {"C"};
    case kColorK:
        return {"K"};
    case kColorCmyk:
        return {"C", "M", "Y", "K"};
    default:
        return {};
    }
}

} // namespace

std::vector<std::string> ValueChannels(int modelIndex, int colorIndex) {
    switch (modelIndex) {
    case kMacbethRd1151pb:
    case kMacbethRd1255:
        return macbethChannels(colorIndex);
    case kXRiteSingle:    // "V1.45"
    case kXRite504Single: // "V 1.45"
        return {"V"};
    case kXRite3Color: // "C1.45 M1.38 Y0.95 "
        return {"C", "M", "Y"};
    case kXRiteAll: // "V1.62 C1.45 M1.38 Y0.95 ": the visual goes into the last cell
        return {"C", "M", "Y", "V"};
    case kXRite504All: // "V 1.62,C 1.45,M 1.38,Y 0.95"
        return {"V", "C", "M", "Y"};
    case kMacbethRd918:
    case kTc6dsDensity:
    case kTc6dsReflection:
        return {""};
    default:
        return {};
    }
}

} // namespace kelvara
