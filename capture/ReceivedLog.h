#pragma once

#include "capture/InstrumentModels.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvara {

// The log of received data: a text of 8-bit characters divided into lines by CR LF
// and by nothing else (a lone CR or LF is an ordinary character of its line). Lines
// are numbered from 0; the text after the last CR LF is the last line. The log is the
// store from which readings are taken; the window only shows it.
class ReceivedLog {
public:
    ReceivedLog() = default;
    explicit ReceivedLog(std::string text);

    const std::string& Text() const { return text_; }
    std::size_t Length() const { return text_.size(); }
    // The text of line `index` without its CR LF; empty past the last line.
    std::string Line(int index) const;
    // Where line `index` begins in Text(); npos past the last line or below 0.
    std::size_t LineStart(int index) const;
    // Removes line 0 with the CR LF that ends it, or all of it when it is the only line.
    void RemoveFirstLine();
    // Inserts `text` at the caret, which is always at the end of the log.
    void Append(const std::string& text);
    void Clear();
    // Adds `line` followed by CR LF at the end.
    void AddLine(const std::string& line);
    // Changes whenever the text changes, so that a view knows when to redraw.
    std::uint64_t Revision() const { return revision_; }

private:
    std::string text_;
    std::uint64_t revision_ = 0;
};

// A received block as the byte transform writes it into the log.
std::string LogTextOf(const std::string& buffer, ByteTransform transform);

// The most characters the log keeps before a block is appended.
constexpr std::size_t kLogCapacity = 2000;

// Appends one received block to the log: first drops lines from the top while the
// log and the raw block together exceed the cap, then inserts the block as the byte
// transform of the selected model writes it (InstrumentModels.h; the TC-6DS: each byte
// as a signed decimal number; the X-Rite Single: an LF after each CR; a model without one,
// or no model: as received).
// Returns how many lines the cap removed from the top.
std::size_t AppendReceivedBlock(ReceivedLog& log, const std::string& buffer, int modelIndex);

} // namespace kelvara
