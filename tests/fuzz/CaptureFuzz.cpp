// libFuzzer target over the capture path: received blocks into the log, completion,
// the field table and dispatch, for any model and colour, with a delivery that now and
// then fails. Checks that the log stays within its bound, the watch stays sane and no
// ended line stays watched.
#include "capture/InstrumentModels.h"
#include "capture/ReadingCapture.h"
#include "common/Exception.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Fails every call whose value starts with '!', as a spreadsheet that is gone would.
class FlakyDelivery : public kelvara::ReadingDelivery {
public:
    void PutCellValue(const std::string& value) override {
        if (!value.empty() && value[0] == '!')
            throw kelvara::Exception("refused");
    }
    void SendKey(int) override {}
    void SendKeySequence(const std::string&) override {}
    void Beep() override {}
};

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // The first byte picks the model (and one value outside the list), the second the
    // colour; then each block is a length byte followed by up to that many bytes.
    const int model = data[0] % 12;
    const int colour = data[1] % 7;
    kelvara::ReadingCapture capture("Kelvara V.1.14");
    FlakyDelivery delivery;
    std::size_t at = 2;
    std::size_t longestBlock = 0;
    while (at < size) {
        const std::size_t wanted = data[at++];
        const std::size_t length = std::min(wanted, size - at);
        const std::string block(reinterpret_cast<const char*>(data + at), length);
        at += length;
        longestBlock = std::max(longestBlock, length);
        capture.PacketReceived(block, model);
        // A transformed block can write up to four characters per byte; a block held
        // back leaves the log as an earlier one left it.
        check(capture.Log().Length() <= kelvara::kLogCapacity + 4 * longestBlock);
        kelvara::TickOutcome outcome = kelvara::TickOutcome::FailedQuietly;
        try {
            outcome = capture.Timing(model, colour, delivery);
        } catch (const kelvara::Exception&) {
            // reported to the operator; the line stays watched
        }
        // A watched line whose CR LF has arrived can never grow, so a model of the list
        // takes it or skips it at once: it never holds up the lines after it.
        if (outcome == kelvara::TickOutcome::Waiting && kelvara::FindInstrumentModel(model))
            check(capture.Log().LineStart(capture.LineIndex() + 1) == std::string::npos);
        check(capture.LineIndex() >= 0);
        check(capture.ReadingsOnPage() >= 0 && capture.ReadingsOnPage() < 10);
    }
    return 0;
}
