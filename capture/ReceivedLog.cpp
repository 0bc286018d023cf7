#include "capture/ReceivedLog.h"

#include "capture/InstrumentModels.h"

#include <utility>

namespace kelvara {

namespace {

const std::string kLineEnd = "\r\n";

// Each byte as its signed 8-bit decimal number, with nothing between
// the numbers (the TC-6DS). The result holds no CR LF, whatever the bytes are.
std::string signedDecimals(const std::string& buffer) {
    std::string text;
    text.reserve(buffer.size() * 4);
    for (char c : buffer) {
        int value = static_cast<unsigned char>(c);
        if (value > 127) {
            value -= 256;
        }
        text += std::to_string(value);
    }
    return text;
}

// An LF after every CR, also after a CR that an LF follows
// already, so that every CR the instrument sends ends a line of the log (the X-Rite Single).
std::string linefeedAfterEachReturn(const std::string& buffer) {
    std::string text;
    text.reserve(buffer.size() * 2);
    for (char c : buffer) {
        text += c;
        if (c == '\r') {
            text += '\n';
        }
    }
    return text;
}

} // namespace

std::string LogTextOf(const std::string& buffer, ByteTransform transform) {
    switch (transform) {
    case ByteTransform::SignedDecimals:
        return signedDecimals(buffer);
    case ByteTransform::LinefeedAfterReturn:
        return linefeedAfterEachReturn(buffer);
    case ByteTransform::None:
        break;
    }
    return buffer;
}

ReceivedLog::ReceivedLog(std::string text) : text_(std::move(text)) {}

std::size_t ReceivedLog::LineStart(int index) const {
    if (index < 0) {
        return std::string::npos;
    }
    std::size_t begin = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t end = text_.find(kLineEnd, begin);
        if (end == std::string::npos) {
            return std::string::npos;
        }
        begin = end + kLineEnd.size();
    }
    return begin;
}

std::string ReceivedLog::Line(int index) const {
    const std::size_t begin = LineStart(index);
    if (begin == std::string::npos) {
        return {};
    }
    const std::size_t end = text_.find(kLineEnd, begin);
    return text_.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

void ReceivedLog::RemoveFirstLine() {
    if (text_.empty()) {
        return;
    }
    const std::size_t end = text_.find(kLineEnd);
    if (end == std::string::npos) {
        text_.clear();
    } else {
        text_.erase(0, end + kLineEnd.size());
    }
    ++revision_;
}

void ReceivedLog::Append(const std::string& text) {
    if (text.empty()) {
        return;
    }
    text_ += text;
    ++revision_;
}

void ReceivedLog::Clear() {
    if (text_.empty()) {
        return;
    }
    text_.clear();
    ++revision_;
}

void ReceivedLog::AddLine(const std::string& line) {
    text_ += line;
    text_ += kLineEnd;
    ++revision_;
}

std::size_t AppendReceivedBlock(ReceivedLog& log, const std::string& buffer, int modelIndex) {
    // The cap is measured with the block as received, before any transform.
    std::size_t removed = 0;
    while (log.Length() > 0 && log.Length() + buffer.size() > kLogCapacity) {
        log.RemoveFirstLine();
        ++removed;
    }
    const InstrumentModel* model = FindInstrumentModel(modelIndex);
    log.Append(LogTextOf(buffer, model ? model->transform : ByteTransform::None));
    return removed;
}

} // namespace kelvara
