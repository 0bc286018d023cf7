#include "capture/CompletionThreshold.h"

#include "capture/InstrumentModel.h"

namespace kelvara {

std::optional<std::size_t> CompletionThreshold(int modelIndex) {
    switch (modelIndex) {
    case kMacbethRd1151pb:
        return 23;
    case kMacbethRd1255:
        return 26;
    case kXRiteSingle:
        return 4;
    case kXRite3Color:
        return 16;
    case kXRiteAll:
        return 22;
    case kMacbethRd918:
        return 7;
    case kTc6dsDensity:
    case kTc6dsReflection:
        return 5;
    case kXRite504Single:
        return 5;
    case kXRite504All:
        return 26;
    default:
        return std::nullopt;
    }
}

bool IsComplete(const std::string& line, int modelIndex) {
    const std::optional<std::size_t> threshold = CompletionThreshold(modelIndex);
    return threshold && line.size() > *threshold;
}

} // namespace kelvara
