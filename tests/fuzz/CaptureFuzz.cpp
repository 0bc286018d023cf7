// libFuzzer target over the capture path: received blocks into the log, completion, the
// field table and the cutting of readings, for any model and colour, with the model now
// and then changed in the middle of the data. Checks that the log stays within its bound,
// the watch stays sane, and that nothing complete or ended stays watched: every reading is
// taken at once, and a line that cannot be read never holds up the lines after it.
#include "capture/CompletionThreshold.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCapture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A length byte of this value changes the model to the one the next byte picks.
constexpr std::uint8_t kChangeModel = 0xff;

void check(bool condition) {
    if (!condition)
        std::abort();
}

void checkTaken(const kelvara::ReadingCapture& capture, int model) {
    check(capture.LineIndex() >= 0);
    check(capture.ReadingsOnPage() >= 0 && capture.ReadingsOnPage() < 10);
    if (!kelvara::FindInstrumentModel(model))
        return;
    const bool ended = capture.Log().LineStart(capture.LineIndex() + 1) != std::string::npos;
    check(kelvara::CompletionOf(capture.Log().Line(capture.LineIndex()), ended, model) ==
          kelvara::LineCompletion::Arriving);
}

void checkLines(const std::vector<kelvara::TakenLine>& taken) {
    for (const kelvara::TakenLine& line : taken) {
        if (line.kind == kelvara::TakenLine::Taken)
            check(!line.reading.values.empty());
        else
            check(line.reading.steps.empty());
    }
}

// The models of the table, one of them added as an operator adds one: numbers found on a
// line ended by CR LF, one of them scaled.
int modelCount() {
    static const int count = [] {
        kelvara::InstrumentModel added;
        added.name = "Fuzzed Spectro";
        added.completion = {kelvara::CompletionRule::LineEnd, 0};
        added.layouts.resize(1);
        for (int n = 1; n <= 3; ++n) {
            kelvara::FieldValue value;
            value.field = {kelvara::FieldRule::NthNumber, 0, 0, n};
            value.keysAfter = {n < 3 ? 1 : 0};
            if (n == 2)
                value.scale = 0.5;
            added.layouts[0].push_back(value);
        }
        kelvara::AddInstrumentModel(added);
        return static_cast<int>(kelvara::InstrumentModels().size());
    }();
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // The first byte picks the model (and one value outside the list), the second the
    // colour; then each block is a length byte followed by up to that many bytes.
    int model = data[0] % (modelCount() + 1);
    const int colour = data[1] % 7;
    kelvara::ReadingCapture capture("Kelvara V.1.14");
    std::size_t at = 2;
    std::size_t longestBlock = 0;
    while (at < size) {
        const std::size_t wanted = data[at++];
        if (wanted == kChangeModel && at < size) {
            model = data[at++] % (modelCount() + 1);
            checkLines(capture.Timing(model, colour));
            checkTaken(capture, model);
            continue;
        }
        const std::size_t length = std::min(wanted, size - at);
        const std::string block(reinterpret_cast<const char*>(data + at), length);
        at += length;
        longestBlock = std::max(longestBlock, length);
        checkLines(capture.PacketReceived(block, model, colour));
        // A transformed block can write up to four characters per byte.
        check(capture.Log().Length() <= kelvara::kLogCapacity + 4 * longestBlock + 2);
        checkTaken(capture, model);
    }
    return 0;
}
