#pragma once

#include "capture/Reading.h"
#include "capture/ReceivedLog.h"

#include <string>
#include <vector>

namespace kelvara {

// A line of the log that the capture has finished with: a reading, or a line that became
// none. Its `reading` always holds the line, the model and the colour; values and steps
// only for a reading.
struct TakenLine {
    enum Kind {
        Taken,        // a reading, cut at the model's positions
        TooShort,     // it ended before it was long enough for the model
        ModelChanged, // the model was changed while it arrived
        Unreadable,   // its values could not be cut (a TC-6DS text that is no number)
    };
    Kind kind = Taken;
    Reading reading;
    std::string failure; // Unreadable: why
};

// Reading capture: the log of received data, the watched line and the page of ten
// readings. The window forwards its serial blocks, timer ticks and Reset button here;
// nothing in it knows of widgets or the platform.
//
// A reading is taken the moment its line is complete for the model, whatever happens to
// it afterwards: the capture never waits for an output. A line that can never become a
// reading (it ended too short, the model changed while it arrived, its values cannot be
// read) is finished all the same, so that it never holds up the readings after it; the
// next bytes begin the next line. The log starts as the banner line; a page runs from the
// start (or a reset) through ten readings and ends with a reset to "Resetting...", which
// keeps the text received after the tenth.
//
// Every line above the watched one has been taken, so the log's cap only ever drops text
// already taken, or text that is no reading (a line that grows without completing under
// the model chosen).
class ReadingCapture {
public:
    explicit ReadingCapture(const std::string& banner);

    const ReceivedLog& Log() const { return log_; }
    // The index of the watched line in the log. 1 at the start of a page; 0 once the
    // cap has dropped everything above the watched line (line 0 is watched then).
    int LineIndex() const { return lineIndex_; }
    // The line last taken as a reading, as it stood then; kept across resets.
    const std::string& LastLine() const { return lastLine_; }
    // How many readings this page has taken (0 to 9 between calls).
    int ReadingsOnPage() const { return readingsOnPage_; }

    // Appends one received block to the log within its cap (see AppendReceivedBlock) and
    // takes every line that is complete now, in order. A line that was arriving when the
    // model changed is skipped whole once it finishes.
    std::vector<TakenLine> PacketReceived(const std::string& buffer, int modelIndex,
                                          int colorIndex);
    // The line has failed (a read error: the cable pulled, the device gone): the line its
    // last bytes began will never be finished, so it is ended here and the next bytes
    // begin a line of their own. Nothing happens when the last line has ended.
    void CloseUnfinishedLine();

    // One tick: takes what is complete under the model chosen now (a line ended by a
    // failed port, a change of model), in order.
    std::vector<TakenLine> Timing(int modelIndex, int colorIndex);

    // The operator's reset: clears the log to "Resetting..." and watches line 1 of a
    // new page. A line not yet complete is discarded.
    void ResetCapture();

private:
    bool watchedLineOpen() const;
    bool watchedLineEnded() const;
    void followModel(int modelIndex);
    void closeIfItClosesItsLine(int modelIndex);
    void takeCompleteLines(int modelIndex, int colorIndex, std::vector<TakenLine>& taken);
    TakenLine cut(const std::string& line, int modelIndex, int colorIndex);
    void finishLine(TakenLine::Kind kind, const std::string& line);
    void endLastLine(const char* why);
    void append(const std::string& buffer, int modelIndex);
    void turnPage(int taken);
    void startPage(const std::string& carriedOver);

    ReceivedLog log_;
    int lineIndex_ = 1;
    std::string lastLine_;
    int readingsOnPage_ = 0;
    int lineModel_ = -2;      // the model of the last call; none yet
    bool mixedLine_ = false;  // the watched line's bytes came under two models
    int mixedLineModel_ = -1; // the model its first bytes came under
};

} // namespace kelvara
