#pragma once

#include "capture/ReadingDelivery.h"

#include <string>

namespace kelvara {

// Delivers one complete reading line: cuts the model's values out of `lastLine` as the
// model's layout for the colour index says (InstrumentModels.h) and puts them into
// consecutive cells, each followed by its navigation keys, so that the next reading
// starts in the row below. A model without values (the Macbeth RD-914, an index outside
// the list, or a colour outside the Color group for a model that reads the colour)
// delivers nothing.
//
// Every value is read first: a value that cannot be read (a TC-6DS text that is no
// number, a number the line does not hold) throws EConvertError before any delivery. A
// failure of a delivery call propagates and ends the dispatch at that step; what was
// delivered before it stays delivered.
void DispatchReading(const std::string& lastLine, int modelIndex, int colorIndex,
                     ReadingDelivery& delivery);

} // namespace kelvara
