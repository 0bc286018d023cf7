#pragma once

#include "capture/ReadingDelivery.h"
#include "capture/ReceivedLog.h"

#include <deque>
#include <optional>
#include <string>

namespace kelvara {

// What one tick of the capture timer did.
enum class TickOutcome {
    Waiting,       // the watched line is not complete yet, or the last reading is still
                   // on its way to the spreadsheet
    Dispatched,    // the watched line was delivered and the watch moved on
    Skipped,       // the watched line ended too short to be a reading; the watch moved on
    FailedQuietly, // the watched line failed again; its first failure was thrown
};

// Reading capture: the log of received data, the watched line and the page of ten
// readings. The window forwards its serial blocks, timer ticks and Reset button here;
// nothing in it knows of widgets or the platform.
//
// The log starts as the banner line. A page runs from the start (or a reset) through
// ten dispatched readings and ends with a reset to "Resetting...". A line that ends
// before it is long enough for the model can never become a reading: it is skipped,
// so that it never holds up the readings after it, and is no reading of the page.
//
// The watched line keeps its text when the size cap drops lines above it, so the cap
// never makes the timer skip a reading; only when the cap has to drop the watched line
// itself does the watch move on to the first line that remains.
class ReadingCapture {
public:
    explicit ReadingCapture(const std::string& banner);

    const ReceivedLog& Log() const { return log_; }
    // The index of the watched line in the log. 1 at the start of a page; 0 once the
    // cap has dropped everything above the watched line (line 0 is watched then).
    int LineIndex() const { return lineIndex_; }
    // The line last found complete, as it stood then; kept across resets.
    const std::string& LastLine() const { return lastLine_; }
    // The line last skipped as too short for its model.
    const std::string& SkippedLine() const { return skippedLine_; }
    // How many readings this page has delivered (0 to 9 between ticks).
    int ReadingsOnPage() const { return readingsOnPage_; }

    // Appends one received block to the log within its cap (see AppendReceivedBlock)
    // and keeps the watch on the same text. When the cap would have to drop the watched
    // line while that line is complete and waits for delivery, the block is kept back
    // instead, and goes into the log as soon as deliveries have made room for it.
    void PacketReceived(const std::string& buffer, int modelIndex);
    // Whether a received block is kept back: the receiver should send no more until
    // this is false again.
    bool HasPending() const { return !pending_.empty(); }
    // The line has failed (a read error: the cable pulled, the device gone): the line
    // its last bytes began will never be finished, so it is ended here and the next
    // bytes begin a line of their own. Nothing happens when the last line has ended.
    // Text kept back goes into the log first.
    void CloseUnfinishedLine();

    // One tick: unless the delivery is still busy with the last reading, when the
    // watched line is complete for the model, delivers it, beeps,
    // closes the line for the TC-6DS models (whose data holds no line ends) and moves
    // the watch to the next line; the tenth reading of a page starts a new page, which
    // keeps the text received after the tenth line. When the watched line has ended too
    // short for the model, skips it: nothing is delivered and the watch moves on. At
    // most one line per tick.
    //
    // A failed dispatch leaves the line watched, to be tried again on every later tick.
    // Its first failure is thrown to the caller, who shows it to the operator, and so is
    // every failure whose message differs from the one before; a failure repeated
    // returns FailedQuietly, until the line is delivered, the capture is reset or the
    // watch moves on to another line. A block kept back is tried again on every tick.
    TickOutcome Timing(int modelIndex, int colorIndex, ReadingDelivery& delivery);

    // The operator's reset: clears the log to "Resetting..." and watches line 1 of a
    // new page. Text not yet delivered, a kept-back block included, is discarded.
    void ResetCapture();

private:
    // Text waiting to go into the log, in the order it came: a received block, or the
    // line end that closes a line that failed.
    struct HeldText {
        std::string block;
        bool endsLine = false;
    };

    bool watchedLineEnded() const;
    void skipLine(const std::string& line, int modelIndex);
    void completeReading(int modelIndex, ReadingDelivery& delivery);
    void takePending(int modelIndex);
    void endLastLine();
    bool wouldDropAWaitingReading(std::size_t blockSize, int modelIndex) const;
    void append(const std::string& buffer, int modelIndex);
    void turnPage(int delivered);
    void startPage(const std::string& carriedOver);

    ReceivedLog log_;
    int lineIndex_ = 1;
    std::string lastLine_;
    std::string skippedLine_;
    int readingsOnPage_ = 0;
    std::optional<std::string> failureReported_; // the message last thrown for the line
    std::deque<HeldText> pending_;               // text kept back, oldest first
};

} // namespace kelvara
