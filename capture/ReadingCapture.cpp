#include "capture/ReadingCapture.h"

#include "capture/CompletionThreshold.h"
#include "capture/DispatchReading.h"
#include "capture/InstrumentModels.h"
#include "common/Diagnostics.h"

namespace kelvara {

namespace {

constexpr int kReadingsPerPage = 10;
const std::string kLineEnd = "\r\n";

// The line as C would write it, control bytes escaped, for the diagnostic log.
std::string escaped(const std::string& line) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else if (c == '"' || c == '\\')
            text += std::string("\\") + c;
        else if (byte < 0x20 || byte == 0x7f)
            text += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
        else
            text += c;
    }
    return text;
}

const std::string kResetLine = "Resetting...";

bool endsWithLineEnd(const std::string& text) {
    return text.size() >= kLineEnd.size() &&
           text.compare(text.size() - kLineEnd.size(), kLineEnd.size(), kLineEnd) == 0;
}

// Lines end at CR LF; the text after the last one, when there is any, is a line too.
int lineCount(const std::string& text) {
    int count = 0;
    for (std::size_t at = text.find(kLineEnd); at != std::string::npos;
         at = text.find(kLineEnd, at + kLineEnd.size())) {
        ++count;
    }
    return endsWithLineEnd(text) || text.empty() ? count : count + 1;
}

} // namespace

ReadingCapture::ReadingCapture(const std::string& banner) {
    log_.AddLine(banner);
}

void ReadingCapture::PacketReceived(const std::string& buffer, int modelIndex) {
    pending_.push_back({buffer});
    takePending(modelIndex);
}

void ReadingCapture::CloseUnfinishedLine() {
    if (pending_.empty()) {
        endLastLine();
        return;
    }
    pending_.push_back({{}, true});
}

// Blocks go in one at a time, in order, each within the cap.
void ReadingCapture::takePending(int modelIndex) {
    while (!pending_.empty()) {
        const HeldText& next = pending_.front();
        if (next.endsLine) {
            endLastLine();
        } else if (wouldDropAWaitingReading(next.block.size(), modelIndex)) {
            return;
        } else {
            append(next.block, modelIndex);
        }
        pending_.pop_front();
    }
}

void ReadingCapture::endLastLine() {
    const std::string& text = log_.Text();
    if (text.empty() || endsWithLineEnd(text)) {
        return;
    }
    Diagnostics::note(DiagnosticChannel::capture, [&] {
        return "line " + std::to_string(lineCount(text) - 1) + " ended: the line failed";
    });
    log_.Append(kLineEnd);
}

// Text that never completes (the wrong model chosen, say) still gives way to new text:
// only a reading that waits for its delivery holds new text back.
bool ReadingCapture::wouldDropAWaitingReading(std::size_t blockSize, int modelIndex) const {
    const std::size_t watchedStart = log_.LineStart(lineIndex_);
    if (watchedStart == std::string::npos) {
        return false;
    }
    const std::size_t fromWatchedLine = log_.Length() - watchedStart;
    if (fromWatchedLine + blockSize <= kLogCapacity) {
        return false;
    }
    return CompletionOf(log_.Line(lineIndex_), watchedLineEnded(), modelIndex) ==
           LineCompletion::Complete;
}

// Its CR LF has arrived when a line follows it, if only the empty last line.
bool ReadingCapture::watchedLineEnded() const {
    return log_.LineStart(lineIndex_ + 1) != std::string::npos;
}

void ReadingCapture::append(const std::string& buffer, int modelIndex) {
    const int linesBefore = lineCount(log_.Text());
    const bool lastLineOpen = !log_.Text().empty() && !endsWithLineEnd(log_.Text());
    const auto removed = static_cast<int>(AppendReceivedBlock(log_, buffer, modelIndex));
    if (removed == linesBefore && lastLineOpen && removed == lineIndex_) {
        // The cap removed every line, the last one delivered already but not ended yet:
        // the block continues that line as line 0. Its rest is no reading of its own;
        // the next line is.
        lineIndex_ = 1;
        return;
    }
    if (removed <= lineIndex_) {
        // Every dropped line stood above the watched one and was delivered already (or
        // was the banner): follow the watched text up. When it reaches line 0 it is
        // watched there. A page watches from line 1 only because line 0 holds the banner
        // or "Resetting..."; once the cap has dropped that, line 0 is received data, and
        // clamping the watch to line 1 would skip a reading.
        lineIndex_ -= removed;
        return;
    }
    // The cap dropped the watched line itself: watch the first line that remains,
    // which is what followed it.
    Diagnostics::note(DiagnosticChannel::capture, [&] {
        return "line " + std::to_string(lineIndex_) +
               " dropped by the log's cap before it completed (" + std::to_string(removed) +
               " lines dropped)";
    });
    lineIndex_ = 0;
    failureReported_.reset();
}

TickOutcome ReadingCapture::Timing(int modelIndex, int colorIndex, ReadingDelivery& delivery) {
    // A change of model may have made room for a block kept back.
    takePending(modelIndex);
    if (delivery.Delivering()) {
        return TickOutcome::Waiting;
    }
    const std::string line = log_.Line(lineIndex_);
    switch (CompletionOf(line, watchedLineEnded(), modelIndex)) {
    case LineCompletion::Arriving:
        return TickOutcome::Waiting;
    case LineCompletion::TooShort:
        skipLine(line, modelIndex);
        return TickOutcome::Skipped;
    case LineCompletion::Complete:
        break;
    }
    lastLine_ = line;
    Diagnostics::note(DiagnosticChannel::capture, [&] {
        return "line " + std::to_string(lineIndex_) + " complete (model " +
               std::to_string(modelIndex) + ", colour " + std::to_string(colorIndex) + "): \"" +
               escaped(line) + "\"";
    });
    try {
        DispatchReading(lastLine_, modelIndex, colorIndex, delivery);
    } catch (const std::exception& failure) {
        // The timer retries the line every tick; the operator hears once of each cause.
        if (failureReported_ == failure.what()) {
            return TickOutcome::FailedQuietly;
        }
        failureReported_ = failure.what();
        Diagnostics::note(DiagnosticChannel::capture, [&] {
            return "line " + std::to_string(lineIndex_) + " failed: " + failure.what();
        });
        throw;
    }
    completeReading(modelIndex, delivery);
    return TickOutcome::Dispatched;
}

// A glitch on the line, a partial transmission or an instrument set to another format:
// the line can never grow, so waiting for it would hold up every reading after it.
void ReadingCapture::skipLine(const std::string& line, int modelIndex) {
    skippedLine_ = line;
    Diagnostics::note(DiagnosticChannel::capture, [&] {
        return "line " + std::to_string(lineIndex_) + " skipped: too short for model " +
               std::to_string(modelIndex) + " (" + std::to_string(line.size()) +
               " characters): \"" + escaped(line) + "\"";
    });
    ++lineIndex_;
    failureReported_.reset();
    takePending(modelIndex);
}

void ReadingCapture::completeReading(int modelIndex, ReadingDelivery& delivery) {
    const int delivered = lineIndex_;
    ++lineIndex_;
    failureReported_.reset();
    delivery.Beep();
    if (modelIndex == kTc6dsDensity || modelIndex == kTc6dsReflection) {
        // TC-6DS data holds no line ends: close the delivered line here, so that the
        // next bytes begin the next line.
        log_.Append(kLineEnd);
    }
    if (++readingsOnPage_ >= kReadingsPerPage) {
        turnPage(delivered);
    }
    takePending(modelIndex);
}

void ReadingCapture::turnPage(int delivered) {
    const std::string& text = log_.Text();
    const std::size_t start = log_.LineStart(delivered);
    const std::size_t end = text.find(kLineEnd, start);
    if (end != std::string::npos) {
        // Whole lines that arrived after the tenth go on to the new page.
        startPage(text.substr(end + kLineEnd.size()));
        return;
    }
    // The tenth line was complete before its CR LF arrived. It goes along, already
    // delivered, so that the rest of it ends that line instead of starting a line of
    // its own that would never complete; the watch starts below it.
    startPage(text.substr(start));
    lineIndex_ = 2;
}

void ReadingCapture::ResetCapture() {
    pending_.clear();
    startPage({});
}

void ReadingCapture::startPage(const std::string& carriedOver) {
    log_.Clear();
    log_.AddLine(kResetLine);
    log_.Append(carriedOver);
    lineIndex_ = 1;
    readingsOnPage_ = 0;
    failureReported_.reset();
}

} // namespace kelvara
