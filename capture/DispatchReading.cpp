#include "capture/DispatchReading.h"

#include "capture/Field.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"
#include "capture/Tc6dsValue.h"

#include <vector>

namespace kelvara {

namespace {

// One step of a model's row: a value into the active cell, or keys that move on.
struct Step {
    enum Kind { PutField, PutLine, PutTc6ds, Key, KeySequence };
    Kind kind;
    int start = 0;         // PutField: first position, from 1
    int count = 0;         // PutField: number of characters
    int moveCode = 0;      // Key
    double scale = 0;      // PutTc6ds
    const char* keys = ""; // KeySequence
};

using Row = std::vector<Step>;

Step put(int start, int count) {
    return {Step::PutField, start, count};
}
Step putLine() {
    return {Step::PutLine};
}
Step putTc6ds(double scale) {
    return {Step::PutTc6ds, 0, 0, 0, scale};
}
Step keys(const char* sequence) {
    return {Step::KeySequence, 0, 0, 0, 0, sequence};
}
const Step End = {Step::Key, 0, 0, kMoveLineEnd};
const Step Right = {Step::Key, 0, 0, kMoveRight};
const Step Left = {Step::Key, 0, 0, kMoveLeft};

// The two Macbeth four-colour models: K, C, M and Y stand at these positions of the
// line; "C M Y K" fills four cells in that order and returns to the first column.
struct ColourPositions {
    int k, c, m, y;
};

Row macbethRow(const ColourPositions& at, int colorIndex) {
    switch (colorIndex) {
    case kColorDirect:
        return {putLine(), End};
    case kColorY:
        return {put(at.y, 4), End};
    case kColorM:
        return {put(at.m, 4), End};
    case kColorC:
        return {put(at.c, 4), End};
    case kColorK:
        return {put(at.k, 4), End};
    case kColorCmyk:
        return {put(at.c, 4), Right, put(at.m, 4), Right, put(at.y, 4), Right,
                put(at.k, 4), End,   Left,         Left,  Left};
    default:
        return {};
    }
}

Row rowFor(int modelIndex, int colorIndex) {
    switch (modelIndex) {
    case kMacbethRd1151pb:
        return macbethRow({3, 9, 15, 21}, colorIndex);
    case kMacbethRd1255:
        return macbethRow({3, 10, 17, 24}, colorIndex);
    case kXRiteSingle:
        return {put(2, 4), End};
    case kXRite3Color:
        return {put(2, 4), Right, put(8, 4), Right, put(14, 4), End, Left, Left};
    case kXRiteAll:
        return {put(8, 4), Right, put(14, 4), Right, put(20, 4), Right,
                put(2, 4), End,   Left,       Left,  Left};
    case kMacbethRd918:
        return {put(4, 5), End};
    case kTc6dsDensity:
        return {putTc6ds(0.001), End};
    case kTc6dsReflection:
        return {putTc6ds(0.1), End};
    case kXRite504Single:
        return {put(3, 4), End};
    case kXRite504All:
        // "0222": line end and three Lefts, posted back to back.
        return {put(3, 4), Right, put(10, 4), Right, put(17, 4), Right, put(24, 4), keys("0222")};
    default:
        return {};
    }
}

void run(const Step& step, const std::string& lastLine, ReadingDelivery& delivery) {
    switch (step.kind) {
    case Step::PutField:
        delivery.PutCellValue(Field(lastLine, step.start, step.count));
        break;
    case Step::PutLine:
        delivery.PutCellValue(lastLine);
        break;
    case Step::PutTc6ds:
        delivery.PutCellValue(Tc6dsValue(lastLine, step.scale));
        break;
    case Step::Key:
        delivery.SendKey(step.moveCode);
        break;
    case Step::KeySequence:
        delivery.SendKeySequence(step.keys);
        break;
    }
}

} // namespace

void DispatchReading(const std::string& lastLine, int modelIndex, int colorIndex,
                     ReadingDelivery& delivery) {
    for (const Step& step : rowFor(modelIndex, colorIndex)) {
        run(step, lastLine, delivery);
    }
}

} // namespace kelvara
