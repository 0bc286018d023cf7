#include "journal/ReadingJournal.h"

#include "common/DiskFile.h"
#include "common/RecordTime.h"
#include "journal/CsvRow.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace kelvara {
namespace {

// Readers take the values from the sixth column on: new columns go after them.
const std::vector<std::string> kHeader = {"Reading", "Time",     "Model",   "Colour",
                                          "Outcome", "Value 1",  "Value 2", "Value 3",
                                          "Value 4", "Channels", "Id"};
constexpr std::size_t kValueColumns = 4;
// A byte order mark, so that Excel reads the file as UTF-8.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::chrono::seconds kRetryInterval{1};

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// Closes the file when the row is done with it, written or not.
struct OpenFile {
    std::FILE* file;
    ~OpenFile() {
        if (file)
            std::fclose(file);
    }
};

} // namespace

ReadingJournal::ReadingJournal(std::string folder, Clock clock, std::string nameSuffix)
    : folder_(std::move(folder)), folderPath_(std::filesystem::u8path(folder_)),
      nameSuffix_(std::move(nameSuffix)), clock_(std::move(clock)) {}

void ReadingJournal::recordReceived(const JournalReading& reading) {
    append(reading, "received");
}

void ReadingJournal::recordOutcome(const JournalReading& reading, const std::string& outcome) {
    append(reading, outcome);
}

void ReadingJournal::append(const JournalReading& reading, const std::string& outcome) {
    const auto now = clock_();
    std::vector<std::string> fields{isoTime(reading.completed), isoTime(now), reading.model,
                                    reading.colour, outcome};
    fields.insert(fields.end(), reading.values.begin(), reading.values.end());
    // Channels stays in its column whatever the number of values.
    for (std::size_t value = reading.values.size(); value < kValueColumns; ++value)
        fields.emplace_back();
    fields.push_back(joined(reading.channels));
    fields.push_back(reading.id);
    kept_.push_back({folderPath_ / std::filesystem::u8path(isoDate(now) + nameSuffix_ + ".csv"),
                     csvRow(fields)});
    lastTry_.reset();
    writeKeptRows();
}

bool ReadingJournal::writeKeptRows() {
    const auto now = clock_();
    // A clock set back does not hold the rows back until it has caught up.
    if (kept_.empty() || (lastTry_ && now >= *lastTry_ && now - *lastTry_ < kRetryInterval))
        return kept_.empty();
    lastTry_ = now;
    while (!kept_.empty()) {
        if (!writeRow(kept_.front()))
            return false;
        kept_.pop_front();
    }
    failure_.reset();
    failureReported_ = false;
    return true;
}

bool ReadingJournal::writeRow(const Row& row) {
    const auto fail = [&](const std::string& why) {
        if (!failure_)
            failure_ = "The journal of readings cannot be written: " + why + " (" +
                       std::filesystem::path(row.path).make_preferred().u8string() +
                       "). Readings still go to the spreadsheet. The journal keeps its rows and "
                       "writes them once it can.";
        return false;
    };
    std::error_code error;
    std::filesystem::create_directories(folderPath_, error);
    if (error)
        return fail("its folder cannot be made");
    const bool created = !std::filesystem::exists(row.path, error);
    // Not a regular file's size (a device): the header goes first, as into an empty file.
    std::uintmax_t sizeBefore = std::filesystem::file_size(row.path, error);
    if (error)
        sizeBefore = 0;
    const OpenFile open{openDiskFile(row.path, "ab")};
    if (!open.file)
        return fail(diskError());
    // Unbuffered, so that a failed write leaves nothing in the stream to follow later.
    std::setvbuf(open.file, nullptr, _IONBF, 0);
    std::string bytes;
    if (sizeBefore == 0)
        bytes = kByteOrderMark + csvRow(kHeader);
    bytes += row.bytes;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), open.file) != bytes.size() ||
        !syncToDisk(open.file) || (created && !syncFolderToDisk(folderPath_))) {
        fail(errno != 0 ? diskError() : "the disk did not take it");
        // No half row stays behind for the next row to continue.
        truncateDiskFile(open.file, sizeBefore);
        return false;
    }
    return true;
}

std::optional<std::string> ReadingJournal::takeFailureToReport() {
    if (!failure_ || failureReported_)
        return std::nullopt;
    failureReported_ = true;
    return failure_;
}

} // namespace kelvara
