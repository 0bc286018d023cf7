/*
 * Lists the channel of each value in the layout's order, so indexes match the layout; an unknown
 * model or a missing layout gives an empty list.
 */
#include "capture/ValueChannels.h"

#include "capture/InstrumentModels.h"

namespace kelvara {

std::vector<std::string> ValueChannels(int modelIndex, int colorIndex) {
    const InstrumentModel* model = FindInstrumentModel(modelIndex);
    const FieldLayout* layout = model ? LayoutFor(*model, colorIndex) : nullptr;
    std::vector<std::string> channels;
    if (layout) {
        for (const FieldValue& value : *layout)
            channels.push_back(value.channel);
    }
    return channels;
}

} // namespace kelvara
