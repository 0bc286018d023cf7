#include "capture/ReadingCapture.h"

#include "capture/CompletionThreshold.h"
#include "capture/DispatchReading.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"
#include "common/Diagnostics.h"

namespace kelvara {

namespace {

constexpr int kReadingsPerPage = 10;
constexpr int kNoModelYet = -2;
const std::string kLineEnd = "\r\n";
const std::string kResetLine = "Resetting...";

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

const char* whyNotTaken(TakenLine::Kind kind) {
    switch (kind) {
    case TakenLine::TooShort:
        return "too short for the model";
    case TakenLine::ModelChanged:
        return "the model changed while it arrived";
    case TakenLine::Unreadable:
        return "its values could not be read";
    case TakenLine::Taken:
        break;
    }
    return "";
}

Reading readingOf(const std::string& line, int modelIndex, int colorIndex) {
    Reading reading;
    reading.line = line;
    reading.modelIndex = modelIndex;
    const InstrumentModel* model = FindInstrumentModel(modelIndex);
    reading.model = model ? model->name : "";
    reading.colourIndex = colorIndex;
    reading.colour = ColourName(colorIndex);
    return reading;
}

} // namespace

ReadingCapture::ReadingCapture(const std::string& banner) {
    log_.AddLine(banner);
}

std::vector<TakenLine> ReadingCapture::PacketReceived(const std::string& buffer, int modelIndex,
                                                      int colorIndex) {
    std::vector<TakenLine> taken;
    followModel(modelIndex);
    append(buffer, modelIndex);
    takeCompleteLines(modelIndex, colorIndex, taken);
    return taken;
}

std::vector<TakenLine> ReadingCapture::Timing(int modelIndex, int colorIndex) {
    std::vector<TakenLine> taken;
    followModel(modelIndex);
    takeCompleteLines(modelIndex, colorIndex, taken);
    return taken;
}

void ReadingCapture::CloseUnfinishedLine() {
    endLastLine("the line failed");
}

// A line whose first bytes came under another model would be cut at the wrong positions,
// and so would the rest of it that comes after the change: the whole line is skipped
// once it finishes, and the next line is the new model's.
void ReadingCapture::followModel(int modelIndex) {
    const int before = lineModel_;
    lineModel_ = modelIndex;
    if (before != modelIndex && before != kNoModelYet && !mixedLine_ && watchedLineOpen()) {
        mixedLine_ = true;
        mixedLineModel_ = before;
    }
}

// The watched line has text and its line end has not arrived.
bool ReadingCapture::watchedLineOpen() const {
    return log_.LineStart(lineIndex_) != std::string::npos && !watchedLineEnded() &&
           !log_.Line(lineIndex_).empty();
}

// Its CR LF has arrived when a line follows it, if only the empty last line.
bool ReadingCapture::watchedLineEnded() const {
    return log_.LineStart(lineIndex_ + 1) != std::string::npos;
}

void ReadingCapture::takeCompleteLines(int modelIndex, int colorIndex,
                                       std::vector<TakenLine>& taken) {
    for (;;) {
        const std::string line = log_.Line(lineIndex_);
        const LineCompletion completion = CompletionOf(line, watchedLineEnded(), modelIndex);
        if (mixedLine_ && completion != LineCompletion::Arriving) {
            mixedLine_ = false;
            taken.push_back(
                {TakenLine::ModelChanged, readingOf(line, mixedLineModel_, colorIndex), {}});
            finishLine(TakenLine::ModelChanged, line);
            closeIfItClosesItsLine(modelIndex);
            continue;
        }
        switch (completion) {
        case LineCompletion::Arriving:
            return;
        case LineCompletion::TooShort:
            finishLine(TakenLine::TooShort, line);
            taken.push_back({TakenLine::TooShort, readingOf(line, modelIndex, colorIndex), {}});
            continue;
        case LineCompletion::Complete:
            break;
        }
        TakenLine reading = cut(line, modelIndex, colorIndex);
        if (reading.kind == TakenLine::Unreadable) {
            // No later byte can mend it: the next bytes begin the next line.
            if (!watchedLineEnded())
                endLastLine("its values could not be read");
            finishLine(reading.kind, line);
            taken.push_back(std::move(reading));
            continue;
        }
        lastLine_ = line;
        Diagnostics::note(DiagnosticChannel::capture, [&] {
            return "line " + std::to_string(lineIndex_) + " complete (model " +
                   std::to_string(modelIndex) + ", colour " + std::to_string(colorIndex) + "): \"" +
                   escaped(line) + "\"";
        });
        const int at = lineIndex_++;
        closeIfItClosesItsLine(modelIndex);
        taken.push_back(std::move(reading));
        if (++readingsOnPage_ >= kReadingsPerPage) {
            turnPage(at);
        }
    }
}

// A model whose data holds no line ends (the TC-6DS): the capture closes a line it has
// finished, so that the next bytes begin the next line.
void ReadingCapture::closeIfItClosesItsLine(int modelIndex) {
    const InstrumentModel* model = FindInstrumentModel(modelIndex);
    if (model && model->closesItsLine) {
        log_.Append(kLineEnd);
    }
}

// Cuts the model's values out of the line, with the keys that follow them.
TakenLine ReadingCapture::cut(const std::string& line, int modelIndex, int colorIndex) {
    TakenLine taken{TakenLine::Taken, readingOf(line, modelIndex, colorIndex), {}};
    Reading& reading = taken.reading;
    try {
        ReadingSteps steps(reading);
        DispatchReading(line, modelIndex, colorIndex, steps);
    } catch (const std::exception& failure) {
        taken.kind = TakenLine::Unreadable;
        taken.failure = failure.what();
        reading.steps.clear();
        reading.values.clear();
    }
    if (taken.kind == TakenLine::Taken && reading.steps.empty()) {
        reading.values = {line}; // no positions: the line is its value
    }
    return taken;
}

// A line that became no reading: the watch moves past it.
void ReadingCapture::finishLine(TakenLine::Kind kind, const std::string& line) {
    Diagnostics::note(DiagnosticChannel::capture, [&] {
        return "line " + std::to_string(lineIndex_) + " not taken: " + whyNotTaken(kind) + " (" +
               std::to_string(line.size()) + " characters): \"" + escaped(line) + "\"";
    });
    ++lineIndex_;
}

void ReadingCapture::endLastLine(const char* why) {
    const std::string& text = log_.Text();
    if (text.empty() || endsWithLineEnd(text)) {
        return;
    }
    Diagnostics::note(DiagnosticChannel::capture, [&] {
        return "line " + std::to_string(lineCount(text) - 1) + " ended: " + why;
    });
    log_.Append(kLineEnd);
}

void ReadingCapture::append(const std::string& buffer, int modelIndex) {
    const int linesBefore = lineCount(log_.Text());
    const bool lastLineOpen = !log_.Text().empty() && !endsWithLineEnd(log_.Text());
    const auto removed = static_cast<int>(AppendReceivedBlock(log_, buffer, modelIndex));
    if (removed == linesBefore && lastLineOpen && removed == lineIndex_) {
        // The cap removed every line, the last one taken already but not ended yet: the
        // block continues that line as line 0. Its rest is no reading of its own; the
        // next line is.
        lineIndex_ = 1;
        return;
    }
    if (removed <= lineIndex_) {
        // Every dropped line stood above the watched one and was taken already (or was
        // the banner): follow the watched text up. When it reaches line 0 it is watched
        // there. A page watches from line 1 only because line 0 holds the banner or
        // "Resetting..."; once the cap has dropped that, line 0 is received data, and
        // clamping the watch to line 1 would skip a reading.
        lineIndex_ -= removed;
        return;
    }
    // The cap dropped the watched line itself, a line that never completed under the
    // model: watch the first line that remains, which is what followed it.
    Diagnostics::note(DiagnosticChannel::capture, [&] {
        return "line " + std::to_string(lineIndex_) +
               " dropped by the log's cap before it completed (" + std::to_string(removed) +
               " lines dropped)";
    });
    lineIndex_ = 0;
}

void ReadingCapture::turnPage(int taken) {
    const std::string& text = log_.Text();
    const std::size_t start = log_.LineStart(taken);
    const std::size_t end = text.find(kLineEnd, start);
    if (end != std::string::npos) {
        // Whole lines that arrived after the tenth go on to the new page.
        startPage(text.substr(end + kLineEnd.size()));
        return;
    }
    // The tenth line was complete before its CR LF arrived. It goes along, already
    // taken, so that the rest of it ends that line instead of starting a line of its
    // own that would never complete; the watch starts below it.
    startPage(text.substr(start));
    lineIndex_ = 2;
}

void ReadingCapture::ResetCapture() {
    startPage({});
}

void ReadingCapture::startPage(const std::string& carriedOver) {
    log_.Clear();
    log_.AddLine(kResetLine);
    log_.Append(carriedOver);
    lineIndex_ = 1;
    readingsOnPage_ = 0;
    mixedLine_ = false;
}

} // namespace kelvara
