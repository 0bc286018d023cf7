#pragma once

namespace kelvara {

// Initialises COM for the calling thread, as a single-threaded apartment, for as long
// as it lives: the program makes one first thing at start-up and ends it last. Where
// the platform has no COM it does nothing.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialized_ = false;
};

} // namespace kelvara
