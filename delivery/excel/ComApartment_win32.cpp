#include "delivery/ComApartment.h"

#include <objbase.h>

namespace kelvara {

// S_FALSE (already initialised on this thread) also needs its CoUninitialize.
ComApartment::ComApartment() : initialized_(SUCCEEDED(::CoInitialize(nullptr))) {}

ComApartment::~ComApartment() {
    if (initialized_)
        ::CoUninitialize();
}

} // namespace kelvara
