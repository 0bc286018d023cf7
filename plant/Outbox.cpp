// The outbox's two files. A record: its body's length and the body's CRC-32 (4 bytes
// each, little-endian), then the body: a flags byte (1: retained), the topic's length
// (2 bytes), the topic and the payload. The acknowledged position: "KOA1", the position
// (8 bytes) and the CRC-32 of those 12 bytes, written over itself.
#include "plant/Outbox.h"
#include "common/DiskFile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace kelvara {
namespace {

constexpr std::size_t kHeader = 8;
constexpr std::size_t kLeastBody = 3;
// Far above any reading's message: a larger length is damage, not a record.
constexpr std::uint32_t kLargestBody = 16u << 20;
// The acknowledged position is written after this many acknowledgements, and whenever
// everything is acknowledged. One lost with the program only sends those messages twice.
constexpr std::uint64_t kAcknowledgementsPerWrite = 64;
constexpr char kPositionMark[4] = {'K', 'O', 'A', '1'};

std::array<std::uint32_t, 256> crcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

std::uint32_t crc32(const char* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = crcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t getLittleEndian(const char* in, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(in[i]);
    return value;
}

std::string encodeRecord(const OutboxMessage& message) {
    std::string body;
    body.push_back(message.retained ? 1 : 0);
    putLittleEndian(body, message.topic.size(), 2);
    body += message.topic;
    body += message.payload;
    std::string record;
    putLittleEndian(record, body.size(), 4);
    putLittleEndian(record, crc32(body.data(), body.size()), 4);
    return record + body;
}

struct Record {
    enum Kind { Whole, Damaged, Torn, Unreadable } kind = Torn;
    std::uint64_t end = 0; // of a whole or damaged record
    OutboxMessage message;
};

// The record at `position` of a file whose records end at `size`: Torn when it runs past
// the end, Unreadable when its length is no record's, Damaged when its checksum or its
// topic's length does not hold.
Record readRecord(std::FILE* file, std::uint64_t position, std::uint64_t size) {
    Record record;
    char header[kHeader];
    if (size - position < kHeader || !seekDiskFile(file, position) ||
        std::fread(header, 1, kHeader, file) != kHeader)
        return record;
    const auto length = static_cast<std::uint32_t>(getLittleEndian(header, 4));
    if (length < kLeastBody || length > kLargestBody) {
        record.kind = Record::Unreadable;
        return record;
    }
    if (size - position - kHeader < length)
        return record;
    std::string body(length, '\0');
    if (std::fread(&body[0], 1, length, file) != length)
        return record;
    record.end = position + kHeader + length;
    const std::size_t topicLength = getLittleEndian(body.data() + 1, 2);
    if (crc32(body.data(), length) != getLittleEndian(header + 4, 4) ||
        topicLength > length - kLeastBody) {
        record.kind = Record::Damaged;
        return record;
    }
    record.kind = Record::Whole;
    record.message.retained = (body[0] & 1) != 0;
    record.message.topic = body.substr(kLeastBody, topicLength);
    record.message.payload = body.substr(kLeastBody + topicLength);
    return record;
}

std::FILE* openOrMake(const std::filesystem::path& path) {
    std::FILE* file = openDiskFile(path, "r+b");
    if (!file && errno == ENOENT)
        file = openDiskFile(path, "w+b");
    return file;
}

} // namespace

std::unique_ptr<Outbox> Outbox::open(const std::filesystem::path& folder, std::string& error) {
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        error = "the folder " + folder.u8string() + " cannot be made (" + made.message() + ")";
        return nullptr;
    }
    std::FILE* messages = openOrMake(folder / "messages");
    if (!messages) {
        error = "the file " + (folder / "messages").u8string() + " cannot be opened (" +
                diskError() + ")";
        return nullptr;
    }
    std::FILE* acknowledged = openOrMake(folder / "acknowledged");
    if (!acknowledged) {
        error = "the file " + (folder / "acknowledged").u8string() + " cannot be opened (" +
                diskError() + ")";
        std::fclose(messages);
        return nullptr;
    }
    std::unique_ptr<Outbox> outbox(new Outbox(folder, messages, acknowledged));
    if (!outbox->scan()) {
        error = "the file " + (folder / "messages").u8string() + " cannot be read (" + diskError() +
                ")";
        return nullptr;
    }
    return outbox;
}

Outbox::Outbox(std::filesystem::path folder, std::FILE* messages, std::FILE* acknowledged)
    : folder_(std::move(folder)), messages_(messages), acknowledged_(acknowledged) {}

Outbox::~Outbox() {
    if (acknowledgedTo_ != writtenAcknowledged_)
        writeAcknowledged();
    std::fclose(messages_);
    std::fclose(acknowledged_);
}

// Reads every record once: the acknowledged position must be one's start, and what cannot
// be read at the end is cut off, so that the next record follows a whole one.
bool Outbox::scan() {
    std::error_code failed;
    const std::uint64_t size = std::filesystem::file_size(folder_ / "messages", failed);
    if (failed)
        return false;
    std::uint64_t acknowledged = readAcknowledged();
    std::uint64_t position = 0;
    std::size_t all = 0;
    std::size_t fromAcknowledged = 0;
    bool onARecord = acknowledged == 0;
    while (position < size) {
        const Record record = readRecord(messages_, position, size);
        if (record.kind == Record::Torn || record.kind == Record::Unreadable) {
            notes_.push_back(where() + ": the " + std::to_string(size - position) +
                             " bytes from byte " + std::to_string(position) +
                             (record.kind == Record::Torn
                                  ? " hold no whole message (one being written as the program "
                                    "ended) and are cut off"
                                  : " cannot be read and are cut off"));
            break;
        }
        onARecord = onARecord || position == acknowledged;
        if (record.kind == Record::Whole) {
            ++all;
            fromAcknowledged += position >= acknowledged ? 1 : 0;
        } else if (position >= acknowledged) {
            notes_.push_back(where() + ": the damaged message at byte " + std::to_string(position) +
                             " is passed over");
        }
        position = record.end;
    }
    if (position < size && !truncateDiskFile(messages_, position))
        notes_.push_back(where() + ": the unreadable end cannot be cut off (" + diskError() + ")");
    end_ = position;
    if (acknowledged > end_) {
        // The file was emptied and the program ended before the position was reset.
        acknowledged = end_;
    } else if (!onARecord && acknowledged != end_) {
        notes_.push_back(where() + ": the acknowledged position is no message's start: every "
                                   "message kept is sent again");
        acknowledged = 0;
        fromAcknowledged = all;
    }
    acknowledgedTo_ = nextToGive_ = acknowledged;
    waiting_ = fromAcknowledged;
    if (acknowledgedTo_ == end_ && end_ > 0)
        empty();
    else if (acknowledgedTo_ != writtenAcknowledged_)
        writeAcknowledged(); // before a message is added after a position that was wrong
    return true;
}

std::uint64_t Outbox::readAcknowledged() {
    char bytes[16];
    std::rewind(acknowledged_);
    const std::size_t read = std::fread(bytes, 1, sizeof bytes, acknowledged_);
    if (read == 0)
        return 0;
    if (read != sizeof bytes || std::memcmp(bytes, kPositionMark, 4) != 0 ||
        crc32(bytes, 12) != getLittleEndian(bytes + 12, 4)) {
        notes_.push_back(where() + ": the acknowledged position cannot be read: every message "
                                   "kept is sent again");
        writtenAcknowledged_ = ~std::uint64_t{0}; // written again at once
        return 0;
    }
    writtenAcknowledged_ = getLittleEndian(bytes + 4, 8);
    return writtenAcknowledged_;
}

void Outbox::writeAcknowledged() {
    std::string bytes(kPositionMark, 4);
    putLittleEndian(bytes, acknowledgedTo_, 8);
    putLittleEndian(bytes, crc32(bytes.data(), bytes.size()), 4);
    std::rewind(acknowledged_);
    if (std::fwrite(bytes.data(), 1, bytes.size(), acknowledged_) != bytes.size() ||
        !syncToDisk(acknowledged_)) {
        notes_.push_back(where() + ": the acknowledged position cannot be written (" + diskError() +
                         "): messages may be sent twice");
        return;
    }
    writtenAcknowledged_ = acknowledgedTo_;
    acknowledgedSinceWritten_ = 0;
}

bool Outbox::append(const OutboxMessage& message, std::string& error) {
    const std::string record = encodeRecord(message);
    if (record.size() - kHeader > kLargestBody) {
        error = "the message is too large to keep (" + std::to_string(record.size()) + " bytes)";
        return false;
    }
    // At the end of the whole records: after a failed write, over what it left.
    if (!seekDiskFile(messages_, end_) ||
        std::fwrite(record.data(), 1, record.size(), messages_) != record.size() ||
        !syncToDisk(messages_)) {
        error = "the message cannot be written to " + where() + " (" + diskError() + ")";
        std::clearerr(messages_);
        return false;
    }
    end_ += record.size();
    ++waiting_;
    return true;
}

std::optional<Outbox::Taken> Outbox::take() {
    while (nextToGive_ < end_) {
        const std::uint64_t position = nextToGive_;
        const Record record = readRecord(messages_, position, end_);
        if (record.kind == Record::Torn || record.kind == Record::Unreadable) {
            notes_.push_back(where() + ": the message at byte " + std::to_string(position) +
                             " cannot be read (" + diskError() + ")");
            std::clearerr(messages_);
            return std::nullopt;
        }
        nextToGive_ = record.end;
        if (record.kind == Record::Whole) {
            given_[position] = {record.end, false, true};
            return Taken{position, record.message};
        }
        // Told when the file was opened; passed over as if the broker had it.
        given_[position] = {record.end, true, false};
        moveAcknowledgedPosition();
    }
    return std::nullopt;
}

void Outbox::acknowledge(std::uint64_t id) {
    const auto found = given_.find(id);
    if (found == given_.end())
        return;
    found->second.acknowledged = true;
    moveAcknowledgedPosition();
}

void Outbox::moveAcknowledgedPosition() {
    while (!given_.empty() && given_.begin()->first == acknowledgedTo_ &&
           given_.begin()->second.acknowledged) {
        acknowledgedTo_ = given_.begin()->second.end;
        waiting_ -= given_.begin()->second.counted ? 1 : 0;
        given_.erase(given_.begin());
        ++acknowledgedSinceWritten_;
    }
    if (acknowledgedTo_ == end_ && end_ > 0)
        empty();
    else if (acknowledgedSinceWritten_ >= kAcknowledgementsPerWrite)
        writeAcknowledged();
}

// Everything is acknowledged: the file starts again. Cut first, then the position: an
// end between the two leaves a position past the end, which scan() takes as "all".
void Outbox::empty() {
    if (std::fflush(messages_) != 0 || !truncateDiskFile(messages_, 0) || !syncToDisk(messages_)) {
        notes_.push_back(where() + ": the file cannot be emptied (" + diskError() + ")");
        return;
    }
    end_ = nextToGive_ = acknowledgedTo_ = 0;
    writeAcknowledged();
}

std::size_t Outbox::givenOut() const {
    std::size_t count = 0;
    for (const auto& entry : given_)
        count += entry.second.acknowledged ? 0 : 1;
    return count;
}

std::vector<std::string> Outbox::takeNotes() {
    return std::move(notes_);
}

std::string Outbox::where() const {
    return (folder_ / "messages").u8string();
}

} // namespace kelvara
