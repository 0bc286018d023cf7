#pragma once

#include "journal/JournalReading.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kelvara {

// A journal of every reading, so that readings outlive a spreadsheet closed without
// saving: one CSV file a day (RFC 4180, UTF-8) in its folder, a row when a reading is
// complete, before it is delivered, and a row of its outcome afterwards. A line that goes
// to no cell (skipped as too short, or of a model without positions in the spreadsheet)
// has its outcome row alone, with the line as its value. Each row is on the disk before
// the call returns, so a reading journalled survives the program being killed or the
// machine losing power right after. A row that cannot be written (the file is locked by a
// spreadsheet that opened it, the disk is full) is kept, and written with the rows after
// it, in order, as soon as the file takes them again.
//
// Columns: Reading (when the reading was complete), Time (of the row), Model, Colour,
// Outcome ("received", "delivered", "discarded", "skipped: ...", "not delivered: ..." or a
// failure's message), Value 1 to Value 4 (a reading's values in order, the columns after
// its last value empty), Channels (what each value measures, in order: "C M Y V" for
// X-Rite All; empty for one value of no channel, the whole line or a density), then Id:
// the reading's own, which joins its rows and is never repeated. A day's file begun by an
// earlier version keeps its shorter header; the rows appended to it have every column all
// the same.
class ReadingJournal {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // The folder in UTF-8. A day's file is named YYYY-MM-DD`nameSuffix`.csv, so that
    // Kelvaras of several profiles keep their rows apart in one folder.
    explicit ReadingJournal(std::string folder, Clock clock = &std::chrono::system_clock::now,
                            std::string nameSuffix = {});

    const std::string& folder() const { return folder_; }

    void recordReceived(const JournalReading& reading);
    void recordOutcome(const JournalReading& reading, const std::string& outcome);

    // Tries again to write the rows kept back, at most once a second; false while some
    // are still kept.
    bool writeKeptRows();
    bool hasKeptRows() const { return !kept_.empty(); }

    // The first failure to write, as a message for the operator, once; then nothing
    // until a row has been written again.
    std::optional<std::string> takeFailureToReport();

private:
    struct Row {
        std::filesystem::path path; // the file of its day
        std::string bytes;
    };

    void append(const JournalReading& reading, const std::string& outcome);
    bool writeRow(const Row& row);

    const std::string folder_;
    const std::filesystem::path folderPath_;
    const std::string nameSuffix_;
    Clock clock_;
    std::deque<Row> kept_;
    std::optional<std::chrono::system_clock::time_point> lastTry_;
    std::optional<std::string> failure_;
    bool failureReported_ = false;
};

} // namespace kelvara
