#include "capture/DispatchReading.h"

#include "capture/InstrumentModels.h"
#include "capture/ValueText.h"

#include <vector>

namespace kelvara {

void DispatchReading(const std::string& lastLine, int modelIndex, int colorIndex,
                     ReadingDelivery& delivery) {
    const InstrumentModel* model = FindInstrumentModel(modelIndex);
    const FieldLayout* layout = model ? LayoutFor(*model, colorIndex) : nullptr;
    if (!layout)
        return;
    // Every value is read before the first goes: a line whose values cannot all be read
    // puts none of them.
    std::vector<std::string> texts;
    for (const FieldValue& value : *layout)
        texts.push_back(ValueText(lastLine, value));
    for (std::size_t i = 0; i < layout->size(); ++i) {
        const FieldValue& value = (*layout)[i];
        delivery.PutCellValue(texts[i]);
        if (value.keysTogether) {
            std::string keys;
            for (const int moveCode : value.keysAfter)
                keys += std::to_string(moveCode);
            delivery.SendKeySequence(keys);
        } else {
            for (const int moveCode : value.keysAfter)
                delivery.SendKey(moveCode);
        }
    }
}

} // namespace kelvara
