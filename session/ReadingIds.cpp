#include "session/ReadingIds.h"

#include <cstdio>

namespace kelvara {
namespace {

// Two words of the system's randomness: one may carry as little as 32 bits.
std::uint64_t systemSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

} // namespace

ReadingIds::ReadingIds() : ReadingIds(systemSeed()) {}

ReadingIds::ReadingIds(std::uint64_t seed) : random_(seed) {}

std::string ReadingIds::next(std::chrono::system_clock::time_point now) {
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::uint64_t millisecond = sinceEpoch > 0 ? static_cast<std::uint64_t>(sinceEpoch) : 0;
    if (millisecond > lastMillisecond_) {
        lastMillisecond_ = millisecond;
        // Half the count left free for the ids that may follow in this millisecond.
        counter_ = static_cast<std::uint16_t>(random_() & 0x7FF);
    } else if (++counter_ > 0xFFF) {
        ++lastMillisecond_;
        counter_ = 0;
    }
    const std::uint64_t high = (lastMillisecond_ & 0xFFFFFFFFFFFFULL) << 16 | 0x7000u | counter_;
    const std::uint64_t low = (random_() & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%04x%08x",
                  static_cast<unsigned>(high >> 32), static_cast<unsigned>(high >> 16 & 0xFFFF),
                  static_cast<unsigned>(high & 0xFFFF), static_cast<unsigned>(low >> 48),
                  static_cast<unsigned>(low >> 32 & 0xFFFF),
                  static_cast<unsigned>(low & 0xFFFFFFFF));
    return text;
}

} // namespace kelvara
