#include "session/SpreadsheetOutput.h"

namespace kelvara {

ReadingOutput::Kept SpreadsheetOutput::take(const Reading& reading, const Kept& earlier) {
    if (!reading.goesToCells())
        return {};
    queue_.push_back({reading, earlier});
    sendNext();
    return {};
}

void SpreadsheetOutput::setLaunched(bool launched) {
    launched_ = launched;
    sendNext();
}

std::optional<Reading> SpreadsheetOutput::readingEnded() {
    if (!sent_)
        return std::nullopt;
    sent_ = false;
    Reading ended = std::move(queue_.front().reading);
    queue_.pop_front();
    sendNext();
    return ended;
}

const Reading* SpreadsheetOutput::onItsWay() const {
    return sent_ ? &queue_.front().reading : nullptr;
}

void SpreadsheetOutput::giveUpAll(GivenUp then) {
    std::vector<Reading> waited;
    for (std::size_t i = sent_ ? 1 : 0; i < queue_.size(); ++i)
        waited.push_back(std::move(queue_[i].reading));
    queue_.resize(sent_ ? 1 : 0);
    givingUp_ = true;
    // The reading on its way may end before the delivery thread hears of this: then it is
    // no longer given up (readingEnded has taken it) and `given` is empty.
    delivery_.DiscardReading([this, then = std::move(then), waited = std::move(waited)](
                                 const std::optional<ReadingProgress>& given) {
        givingUp_ = false;
        std::vector<Reading> readings;
        if (given && sent_) {
            readings.push_back(std::move(queue_.front().reading));
            queue_.pop_front();
            sent_ = false;
        }
        readings.insert(readings.end(), waited.begin(), waited.end());
        then(given, readings);
        sendNext();
    });
}

std::vector<Reading> SpreadsheetOutput::forget() {
    std::vector<Reading> readings;
    for (Queued& queued : queue_)
        readings.push_back(std::move(queued.reading));
    queue_.clear();
    sent_ = false;
    return readings;
}

// The next reading goes as soon as the last has ended and the spreadsheet is there. Its
// steps end with the beep that tells the operator it is in.
void SpreadsheetOutput::sendNext() {
    if (sent_ || givingUp_ || !launched_ || queue_.empty() || delivery_.Delivering())
        return;
    const Queued& next = queue_.front();
    ReplaySteps(next.reading, delivery_);
    delivery_.Beep();
    delivery_.SendReading([earlier = next.earlier] {
        if (earlier)
            earlier();
    });
    sent_ = true;
}

} // namespace kelvara
