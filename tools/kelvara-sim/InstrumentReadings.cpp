#include "InstrumentReadings.h"

#include <cstdio>

namespace kelvara::sim {

namespace {

// A density as the instruments print it: "1.45".
std::string density(std::mt19937& random) {
    std::uniform_int_distribution<int> hundredths(5, 250);
    char text[8];
    std::snprintf(text, sizeof text, "%4.2f", hundredths(random) / 100.0);
    return text;
}

struct Cmyk {
    std::string c, m, y, k;
};

Cmyk cmyk(std::mt19937& random) {
    return {density(random), density(random), density(random), density(random)};
}

// Macbeth RD-1151PB: "K 1.62 C1.45 M1.38 Y0.95" - K at 3, C at 9, M at 15, Y at 21.
Reading rd1151pb(std::mt19937& random) {
    const Cmyk d = cmyk(random);
    return {"K " + d.k + " C" + d.c + " M" + d.m + " Y" + d.y + "\r\n", {d.c, d.m, d.y, d.k}};
}

// Macbeth RD-1255: "K 1.62 C 1.45 M 1.38 Y 0.95" - K at 3, C at 10, M at 17, Y at 24.
Reading rd1255(std::mt19937& random) {
    const Cmyk d = cmyk(random);
    return {"K " + d.k + " C " + d.c + " M " + d.m + " Y " + d.y + "\r\n", {d.c, d.m, d.y, d.k}};
}

// X-Rite Single: "V1.45" ended by CR alone.
Reading xriteSingle(std::mt19937& random) {
    const std::string v = density(random);
    return {"V" + v + "\r", {v}};
}

// X-Rite 3Color: "C1.45 M1.38 Y0.95 " - each field followed by a space, then CR LF.
Reading xrite3Color(std::mt19937& random) {
    const Cmyk d = cmyk(random);
    return {"C" + d.c + " M" + d.m + " Y" + d.y + " \r\n", {d.c, d.m, d.y}};
}

// X-Rite All: visual density first, then C, M, Y; the visual goes into the last cell.
Reading xriteAll(std::mt19937& random) {
    const Cmyk d = cmyk(random);
    return {"V" + d.k + " C" + d.c + " M" + d.m + " Y" + d.y + " \r\n", {d.c, d.m, d.y, d.k}};
}

// Macbeth RD-914: a density line; Kelvara only shows it.
Reading rd914(std::mt19937& random) {
    return {"D " + density(random) + "\r\n", {}};
}

// Macbeth RD-918: "D   1.45" - the value with its sign column at 4.
Reading rd918(std::mt19937& random) {
    const std::string v = density(random);
    return {"D  " + std::string(" ") + v + "\r\n", {" " + v}};
}

// TC-6DS: four decimal digits as single bytes, least significant first, then two
// status bytes; a negative value sends -1 in place of its fourth digit.
Reading tc6ds(std::mt19937& random, double scale) {
    std::uniform_int_distribution<int> value(-999, 9999);
    const int v = value(random);
    const int magnitude = v < 0 ? -v : v;
    std::string bytes;
    for (int i = 0, rest = magnitude; i < 3; ++i, rest /= 10)
        bytes += static_cast<char>(rest % 10);
    bytes += v < 0 ? static_cast<char>(-1) : static_cast<char>(magnitude / 1000);
    bytes += std::string("\0\0", 2);
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", v * scale);
    return {bytes, {text}};
}

// X-Rite 504: "n X.XX" fields separated by commas, ended by CR LF; values at 3, 10, 17, 24.
Reading xrite504(std::mt19937& random, bool all) {
    const Cmyk d = cmyk(random);
    if (!all)
        return {"V " + d.k + "\r\n", {d.k}};
    return {"V " + d.k + ",C " + d.c + ",M " + d.m + ",Y " + d.y + "\r\n", {d.k, d.c, d.m, d.y}};
}

} // namespace

const InstrumentModel* findModel(const std::string& nameOrIndex) {
    for (const auto& model : InstrumentModels()) {
        if (nameOrIndex == model.name || nameOrIndex == std::to_string(model.index))
            return &model;
    }
    return nullptr;
}

Reading makeReading(const InstrumentModel& model, std::mt19937& random) {
    switch (model.index) {
    case kMacbethRd1151pb:
        return rd1151pb(random);
    case kMacbethRd1255:
        return rd1255(random);
    case kXRiteSingle:
        return xriteSingle(random);
    case kXRite3Color:
        return xrite3Color(random);
    case kXRiteAll:
        return xriteAll(random);
    case kMacbethRd914:
        return rd914(random);
    case kMacbethRd918:
        return rd918(random);
    case kTc6dsDensity:
        return tc6ds(random, 0.001);
    case kTc6dsReflection:
        return tc6ds(random, 0.1);
    case kXRite504Single:
        return xrite504(random, false);
    default:
        return xrite504(random, true);
    }
}

} // namespace kelvara::sim
