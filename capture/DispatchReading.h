#pragma once

#include "capture/ReadingDelivery.h"

#include <string>

namespace kelvara {

// Delivers one complete reading line: cuts the model's values out of `lastLine` at
// fixed positions (for the Macbeth RD-1151PB and RD-1255 also by the colour index)
// and puts them into consecutive cells, each followed by its navigation key, so that
// the next reading starts in the row below. A model without values (the Macbeth
// RD-914, an index outside the list, or a colour outside the Color group for the two
// Macbeth four-colour models) delivers nothing.
//
// A failure of a delivery call or of the TC-6DS conversion (EConvertError) propagates
// and ends the dispatch at that step; what was delivered before it stays delivered.
void DispatchReading(const std::string& lastLine, int modelIndex, int colorIndex,
                     ReadingDelivery& delivery);

} // namespace kelvara
