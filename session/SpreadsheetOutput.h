#pragma once

#include "delivery/DeliveryThread.h"
#include "session/ReadingOutput.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace kelvara {

// The spreadsheet as an output: its own queue of readings, handed to the delivery thread
// one at a time, in order, each once, while the spreadsheet is launched. Waiting for the
// spreadsheet (busy, a dialog, a document behind, not launched) holds only this queue:
// the other outputs have every reading already. Every member is for the window's thread.
class SpreadsheetOutput : public ReadingOutput {
public:
    // How many readings may wait before the session stops reading the port, so that the
    // bytes wait there instead of memory growing without end (about 0.5 MB of readings).
    static constexpr std::size_t kMostWaiting = 1000;

    // What of the readings given up had landed, and the readings given up: the one on its
    // way first (with what `given` says of it), then those that waited, in order.
    using GivenUp = std::function<void(const std::optional<ReadingProgress>& given,
                                       const std::vector<Reading>& readings)>;

    explicit SpreadsheetOutput(DeliveryThread& delivery) : delivery_(delivery) {}

    Kept take(const Reading& reading, const Kept& earlier) override;
    void outcome(const Reading&, const std::string&) override {}

    // Whether the spreadsheet is launched; readings wait for it while it is not.
    void setLaunched(bool launched);
    bool launched() const { return launched_; }
    // The delivery thread has said how the reading on its way ended: the next one goes.
    // The reading that ended.
    std::optional<Reading> readingEnded();
    // The reading on its way, if any.
    const Reading* onItsWay() const;
    // Readings not in the spreadsheet yet, the one on its way included.
    std::size_t waiting() const { return queue_.size(); }
    bool full() const { return waiting() >= kMostWaiting; }
    // Gives up every reading not in the spreadsheet yet. `then` hears of them once the
    // delivery thread has given up the one on its way; until then no reading goes.
    void giveUpAll(GivenUp then);
    // Every reading not in the spreadsheet yet, forgotten here without a word to the
    // delivery thread, which is ending.
    std::vector<Reading> forget();

private:
    struct Queued {
        Reading reading;
        Kept earlier;
    };

    void sendNext();

    DeliveryThread& delivery_;
    std::deque<Queued> queue_;
    bool sent_ = false; // the first of the queue is on its way
    bool launched_ = false;
    bool givingUp_ = false;
};

} // namespace kelvara
