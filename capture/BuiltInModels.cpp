#include "capture/BuiltInModels.h"

#include "capture/ReadingCodes.h"

namespace kelvara {

namespace {

constexpr ModelLineSettings kMacbethLine{1200, 8, 2, LineParity::None};
constexpr ModelLineSettings kXRiteLine{1200, 7, 1, LineParity::None};
// The TC-6DS and the X-Rite 504
constexpr ModelLineSettings kEightAndOneLine{1200, 8, 1, LineParity::None};

using Colour = ColourGroupOnPick;

const std::vector<int> kEnd = {kMoveLineEnd};
const std::vector<int> kRight = {kMoveRight};
// The line end, then back to the first column of the row.
const std::vector<int> kEndAndBack2 = {kMoveLineEnd, kMoveLeft, kMoveLeft};
const std::vector<int> kEndAndBack3 = {kMoveLineEnd, kMoveLeft, kMoveLeft, kMoveLeft};

CompletionRule longerThan(std::size_t length) {
    return {CompletionRule::LongerThan, length};
}

FieldValue at(int start, int count, const char* channel, std::vector<int> keys) {
    return {{FieldRule::Positions, start, count, 0}, channel, std::nullopt, std::move(keys)};
}

FieldValue wholeLine() {
    return {{FieldRule::WholeLine}, "", std::nullopt, kEnd};
}

FieldValue tc6ds(double scale) {
    return {{FieldRule::Tc6ds}, "", scale, kEnd};
}

// The two Macbeth four-colour models: K, C, M and Y stand at these positions of the line.
// Direct puts the whole line; one colour puts its field; "C M Y K" fills four cells in
// that order and returns to the first column.
struct ColourPositions {
    int k, c, m, y;
};

std::vector<FieldLayout> macbethLayouts(const ColourPositions& p) {
    std::vector<FieldLayout> byColour(kColorCmyk + 1);
    byColour[kColorDirect] = {wholeLine()};
    byColour[kColorY] = {at(p.y, 4, "Y", kEnd)};
    byColour[kColorM] = {at(p.m, 4, "M", kEnd)};
    byColour[kColorC] = {at(p.c, 4, "C", kEnd)};
    byColour[kColorK] = {at(p.k, 4, "K", kEnd)};
    byColour[kColorCmyk] = {at(p.c, 4, "C", kRight), at(p.m, 4, "M", kRight),
                            at(p.y, 4, "Y", kRight), at(p.k, 4, "K", kEndAndBack3)};
    return byColour;
}

InstrumentModel macbeth(const char* name, std::size_t threshold, const ColourPositions& p,
                        const char* sample) {
    InstrumentModel model;
    model.name = name;
    model.completion = longerThan(threshold);
    model.line = kMacbethLine;
    model.readsColour = true;
    model.layouts = macbethLayouts(p);
    model.colourGroup = Colour::Enable;
    model.sample = {SampleLine::Template, sample};
    return model;
}

// A model whose values do not depend on the colour.
InstrumentModel model(const char* name, CompletionRule completion, ModelLineSettings line,
                      FieldLayout layout, Colour colourGroup, const char* sample) {
    InstrumentModel row;
    row.name = name;
    row.completion = completion;
    row.line = line;
    row.layouts = {std::move(layout)};
    row.colourGroup = colourGroup;
    row.sample = {SampleLine::Template, sample};
    return row;
}

InstrumentModel tc6dsModel(const char* name, double scale) {
    // Six transformed characters: four digits and two status bytes, with no line end.
    InstrumentModel row = model(name, {CompletionRule::Characters, 6}, kEightAndOneLine,
                                {tc6ds(scale)}, Colour::DirectAndDisable, "");
    row.transform = ByteTransform::SignedDecimals;
    row.closesItsLine = true;
    row.sample = {SampleLine::Tc6dsDigits, ""};
    return row;
}

} // namespace

// Thresholds: one less than the last position the model's fields reach.
std::vector<InstrumentModel> BuiltInModels() {
    std::vector<InstrumentModel> models;
    // "K 1.62 C1.45 M1.38 Y0.95": K at 3, C at 9, M at 15, Y at 21.
    models.push_back(macbeth("Macbeth RD-1151PB", 23, {3, 9, 15, 21},
                             "K {K:1.62} C{C:1.45} M{M:1.38} Y{Y:0.95}\r\n"));
    // "K 1.62 C 1.45 M 1.38 Y 0.95": K at 3, C at 10, M at 17, Y at 24.
    models.push_back(macbeth("Macbeth RD-1255", 26, {3, 10, 17, 24},
                             "K {K:1.62} C {C:1.45} M {M:1.38} Y {Y:0.95}\r\n"));
    // "V1.45", ended by CR alone.
    InstrumentModel xriteSingle = model("X-Rite Single", longerThan(4), kXRiteLine,
                                        {at(2, 4, "V", kEnd)}, Colour::Disable, "V{V:1.45}\r");
    xriteSingle.transform = ByteTransform::LinefeedAfterReturn;
    models.push_back(std::move(xriteSingle));
    // "C1.45 M1.38 Y0.95 ": each field followed by a space.
    models.push_back(
        model("X-Rite 3Color", longerThan(16), kXRiteLine,
              {at(2, 4, "C", kRight), at(8, 4, "M", kRight), at(14, 4, "Y", kEndAndBack2)},
              Colour::Disable, "C{C:1.45} M{M:1.38} Y{Y:0.95} \r\n"));
    // "V1.62 C1.45 M1.38 Y0.95 ": the visual density first; the cells take it last.
    models.push_back(model("X-Rite All", longerThan(22), kXRiteLine,
                           {at(8, 4, "C", kRight), at(14, 4, "M", kRight), at(20, 4, "Y", kRight),
                            at(2, 4, "V", kEndAndBack3)},
                           Colour::Disable, "V{V:1.62} C{C:1.45} M{M:1.38} Y{Y:0.95} \r\n"));
    // It delivers nothing: Kelvara shows and journals its lines; picking it asks it to send.
    InstrumentModel rd914 = macbeth("Macbeth RD-914", 0, {}, "D {1.45}\r\n");
    rd914.completion = {CompletionRule::LineEnd, 0};
    rd914.readsColour = false;
    rd914.layouts = {FieldLayout{}};
    rd914.commandOnPick = "*2\r";
    models.push_back(std::move(rd914));
    // "D   1.45": the value with its sign column at 4.
    InstrumentModel rd918 = model("Macbeth RD-918", longerThan(7), kMacbethLine,
                                  {at(4, 5, "", kEnd)}, Colour::DirectAndDisable, "D  { 1.45}\r\n");
    models.push_back(std::move(rd918));
    models.push_back(tc6dsModel("TC-6DS Density", 0.001));
    models.push_back(tc6dsModel("TC-6DS Reflection", 0.1));
    // "V 1.62,C 1.45,M 1.38,Y 0.95": values at 3, 10, 17 and 24. The window has no preset
    // for the X-Rite 504.
    InstrumentModel xrite504Single = model("X-Rite 504 Single", longerThan(5), kEightAndOneLine,
                                           {at(3, 4, "V", kEnd)}, Colour::Leave, "V {V:1.45}\r\n");
    xrite504Single.pickShowsLine = false;
    models.push_back(std::move(xrite504Single));
    // The line end and three Lefts posted back to back.
    FieldValue yellow = at(24, 4, "Y", kEndAndBack3);
    yellow.keysTogether = true;
    InstrumentModel xrite504All =
        model("X-Rite 504 All", longerThan(26), kEightAndOneLine,
              {at(3, 4, "V", kRight), at(10, 4, "C", kRight), at(17, 4, "M", kRight), yellow},
              Colour::Leave, "V {V:1.62},C {C:1.45},M {M:1.38},Y {Y:0.95}\r\n");
    xrite504All.pickShowsLine = false;
    models.push_back(std::move(xrite504All));
    return models;
}

} // namespace kelvara
