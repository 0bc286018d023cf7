#include "delivery/ComApartment.h"

namespace kelvara {

// The spreadsheet is reached through UNO here, which needs no per-thread set-up.
ComApartment::ComApartment() = default;
ComApartment::~ComApartment() = default;

} // namespace kelvara
