#pragma once

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

namespace kelvara {

// Ids of readings that never repeat: across restarts, clocks set back and stations. Each
// is a UUID of version 7 (RFC 9562): the millisecond of the reading, then 74 random bits,
// so that ids sort by time. Within a run they only grow, even while the clock stands
// still or goes back: the twelve bits after the millisecond then count on from the last
// id, and a full count moves to the next millisecond.
class ReadingIds {
public:
    // Seeded from the system's source of randomness.
    ReadingIds();
    explicit ReadingIds(std::uint64_t seed);

    // "0193f1c2-8a4e-7b3d-9f21-5c6d7e8f9a0b"
    std::string next(std::chrono::system_clock::time_point now);

private:
    std::mt19937_64 random_;
    std::uint64_t lastMillisecond_ = 0;
    std::uint16_t counter_ = 0; // twelve bits
};

} // namespace kelvara
