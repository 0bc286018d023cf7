#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvara {

struct OutboxMessage {
    std::string topic;
    std::string payload;
    bool retained = false;

    bool operator==(const OutboxMessage& other) const {
        return topic == other.topic && payload == other.payload && retained == other.retained;
    }
};

// The messages that wait for the broker, on the disk, in the order they came: a file of
// records (length, checksum, message) that only grows, and a small file with the position
// up to which the broker has acknowledged them. A message is on the disk once append()
// returns; what the broker has not acknowledged is given out again by the next Outbox of
// the same folder, so each message arrives at least once. Only the messages given out and
// not yet acknowledged are held in memory. Once every message is acknowledged the file is
// emptied.
//
// A record torn by an end of the program while it was written (its append() never
// returned) is cut off. A damaged record is passed over, and a part of the file that
// cannot be read any more is cut off; both are told in the notes, never silently.
// One owner calls it; it has no lock of its own.
class Outbox {
public:
    struct Taken {
        std::uint64_t id = 0;
        OutboxMessage message;
    };

    // The outbox kept in `folder`, made when missing; null, with the reason in `error`,
    // when its files cannot be opened.
    static std::unique_ptr<Outbox> open(const std::filesystem::path& folder, std::string& error);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // Puts the message at the end, on the disk; false with the reason when it could not.
    bool append(const OutboxMessage& message, std::string& error);
    // The next message not yet given out, read from the disk; none when every one is.
    std::optional<Taken> take();
    // The broker has the message of this id. Acknowledgements may come in any order; the
    // position on the disk moves over those that have all come.
    void acknowledge(std::uint64_t id);

    // Messages appended and not acknowledged.
    std::size_t waiting() const { return waiting_; }
    // Messages given out and not acknowledged.
    std::size_t givenOut() const;
    // What went wrong with the files since the last call, for the diagnostic log.
    std::vector<std::string> takeNotes();

private:
    struct Given {
        std::uint64_t end = 0;
        bool acknowledged = false;
        bool counted = true; // a message of waiting(); a damaged record is not
    };

    Outbox(std::filesystem::path folder, std::FILE* messages, std::FILE* acknowledged);
    bool scan();
    std::uint64_t readAcknowledged();
    void writeAcknowledged();
    void moveAcknowledgedPosition();
    void empty();
    std::string where() const;

    const std::filesystem::path folder_;
    std::FILE* messages_;
    std::FILE* acknowledged_;
    std::uint64_t end_ = 0;        // where the next record goes
    std::uint64_t nextToGive_ = 0; // the first record not given out
    std::uint64_t acknowledgedTo_ = 0;
    std::uint64_t writtenAcknowledged_ = 0; // the position the small file holds
    std::uint64_t acknowledgedSinceWritten_ = 0;
    std::size_t waiting_ = 0;
    std::map<std::uint64_t, Given> given_; // by the record's position, which is its id
    std::vector<std::string> notes_;
};

} // namespace kelvara
