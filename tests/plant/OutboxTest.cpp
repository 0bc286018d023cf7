#include "plant/Outbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace kelvara {
namespace {

namespace fs = std::filesystem;

// An outbox in a folder of its own, opened, closed and opened again as the program does.
class OutboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        folder_ = fs::temp_directory_path() / ("kelvara-outbox-" + std::to_string(random()));
        reopen();
    }
    void TearDown() override {
        outbox_.reset();
        fs::remove_all(folder_);
    }

    void reopen() {
        outbox_.reset();
        std::string error;
        outbox_ = Outbox::open(folder_, error);
        ASSERT_TRUE(outbox_) << error;
        notes_ = outbox_->takeNotes();
    }

    void append(const std::vector<std::string>& payloads) {
        for (const std::string& payload : payloads) {
            std::string error;
            ASSERT_TRUE(outbox_->append({"kelvara/p/readings", payload, false}, error)) << error;
        }
    }

    // Takes every message there is; acknowledges them when asked.
    std::vector<std::string> takeAll(bool acknowledge = false) {
        std::vector<std::string> payloads;
        while (auto taken = outbox_->take()) {
            payloads.push_back(taken->message.payload);
            if (acknowledge)
                outbox_->acknowledge(taken->id);
        }
        return payloads;
    }

    std::uintmax_t fileSize() const { return fs::file_size(folder_ / "messages"); }

    fs::path folder_;
    std::unique_ptr<Outbox> outbox_;
    std::vector<std::string> notes_;
};

TEST_F(OutboxTest, MessagesComeBackWholeAndInOrder) {
    const std::vector<OutboxMessage> messages = {
        {"kelvara/p/status", "online", true},
        {"kelvara/p/readings", std::string("{\"v\": 1}\0\xff", 10), false},
        {"kelvara/p/outcomes", "", false},
        {"kelvara/p/readings", std::string(100000, 'x'), false}};
    for (const OutboxMessage& message : messages) {
        std::string error;
        ASSERT_TRUE(outbox_->append(message, error)) << error;
    }
    EXPECT_EQ(outbox_->waiting(), messages.size());
    std::vector<OutboxMessage> taken;
    while (auto next = outbox_->take())
        taken.push_back(next->message);
    EXPECT_EQ(taken, messages);
    EXPECT_EQ(outbox_->givenOut(), messages.size());
    EXPECT_EQ(outbox_->waiting(), messages.size()) << "given out is not acknowledged";
}

// What the broker has not acknowledged is given out again by the next outbox, from the
// first one missing: one acknowledged after a gap is sent again rather than lost.
TEST_F(OutboxTest, ReopenedItGivesWhatWasNotAcknowledged) {
    append({"1", "2", "3", "4"});
    std::vector<std::uint64_t> ids;
    while (auto taken = outbox_->take())
        ids.push_back(taken->id);
    outbox_->acknowledge(ids[0]);
    outbox_->acknowledge(ids[2]);
    EXPECT_EQ(outbox_->waiting(), 3u);
    reopen();
    EXPECT_TRUE(notes_.empty());
    EXPECT_EQ(outbox_->waiting(), 3u);
    EXPECT_EQ(takeAll(), (std::vector<std::string>{"2", "3", "4"}));
}

TEST_F(OutboxTest, AnAcknowledgedPositionFarInIsKept) {
    std::vector<std::string> payloads;
    for (int i = 0; i < 300; ++i)
        payloads.push_back(std::to_string(i));
    append(payloads);
    for (int i = 0; i < 250; ++i)
        outbox_->acknowledge(outbox_->take()->id);
    reopen();
    EXPECT_EQ(outbox_->waiting(), 50u);
    EXPECT_EQ(takeAll(), std::vector<std::string>(payloads.begin() + 250, payloads.end()));
}

// Once everything is acknowledged the file is emptied, and the outbox goes on from there,
// after a reopen too.
TEST_F(OutboxTest, EverythingAcknowledgedEmptiesTheFile) {
    append({"1", "2"});
    EXPECT_GT(fileSize(), 0u);
    takeAll(true);
    EXPECT_EQ(fileSize(), 0u);
    EXPECT_EQ(outbox_->waiting(), 0u);
    append({"3"});
    reopen();
    EXPECT_EQ(takeAll(true), std::vector<std::string>{"3"});
    reopen();
    EXPECT_EQ(takeAll(), std::vector<std::string>{});
    EXPECT_EQ(fileSize(), 0u);
}

void writeAt(const fs::path& path, std::uintmax_t at, const std::string& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(at));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void appendTo(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::app | std::ios::binary) << bytes;
}

// What a crash or a damaged disk can leave, for an outbox of the messages "1" to "3",
// each a record of 8 + 3 + 18 + 1 = 30 bytes, none acknowledged.
struct Damage {
    const char* what;
    std::function<void(const fs::path& folder)> done;
    std::vector<std::string> given; // what the reopened outbox gives out
    const char* note;               // a part of the note it leaves; empty: none
};

constexpr std::uintmax_t kRecord = 30;

const std::vector<Damage>& damages() {
    static const std::vector<Damage> table = {
        {"the last record torn",
         [](const fs::path& f) { fs::resize_file(f / "messages", 3 * kRecord - 5); },
         {"1", "2"},
         "hold no whole message"},
        {"a header torn after the last record",
         [](const fs::path& f) { appendTo(f / "messages", std::string("\x10\0\0", 3)); },
         {"1", "2", "3"},
         "hold no whole message"},
        {"zeros after the last record",
         [](const fs::path& f) { appendTo(f / "messages", std::string(64, '\0')); },
         {"1", "2", "3"},
         "cannot be read and are cut off"},
        {"a byte of the second message changed",
         [](const fs::path& f) { writeAt(f / "messages", kRecord + 28, "X"); },
         {"1", "3"},
         "damaged message at byte 30 is passed over"},
        {"the second length beyond any record",
         [](const fs::path& f) { writeAt(f / "messages", kRecord, "\xff\xff\xff\x7f"); },
         {"1"},
         "the 60 bytes from byte 30 cannot be read"},
        {"the acknowledged position unreadable",
         [](const fs::path& f) { std::ofstream(f / "acknowledged") << "garbage, garbage"; },
         {"1", "2", "3"},
         "acknowledged position cannot be read"},
        {"the acknowledged position torn",
         [](const fs::path& f) { std::ofstream(f / "acknowledged") << "KOA1"; },
         {"1", "2", "3"},
         "acknowledged position cannot be read"},
    };
    return table;
}

// Reopened after the damage: nothing crashes, what can be read is given out in order,
// and what cannot is told.
TEST_F(OutboxTest, DamageIsPassedOverAndTold) {
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.what);
        outbox_.reset();
        fs::remove_all(folder_);
        reopen();
        append({"1", "2", "3"});
        ASSERT_EQ(fileSize(), 3 * kRecord);
        outbox_.reset();
        damage.done(folder_);
        reopen();
        std::string notes;
        for (const std::string& note : notes_)
            notes += note + "\n";
        EXPECT_NE(notes.find(damage.note), std::string::npos) << notes;
        EXPECT_EQ(outbox_->waiting(), damage.given.size());
        // What is added after the damage follows what could be read.
        append({"4"});
        std::vector<std::string> expected = damage.given;
        expected.push_back("4");
        EXPECT_EQ(takeAll(), expected);
        reopen();
        EXPECT_EQ(takeAll(true), expected) << "the same after a second reopen";
        reopen();
        EXPECT_TRUE(notes_.empty()) << notes_.front();
        EXPECT_EQ(takeAll(), std::vector<std::string>{});
    }
}

// The file emptied and the program ended before the position was reset: the position is
// past the end, which means everything was acknowledged; what comes next is not lost.
TEST_F(OutboxTest, APositionPastTheEndIsEverythingAcknowledged) {
    append({"1", "2"});
    std::vector<std::uint64_t> ids;
    while (auto taken = outbox_->take())
        ids.push_back(taken->id);
    outbox_->acknowledge(ids[0]);
    outbox_.reset(); // the position is written at the close
    fs::resize_file(folder_ / "messages", 0);
    reopen();
    EXPECT_EQ(outbox_->waiting(), 0u);
    append({"3"});
    outbox_.reset();
    reopen();
    EXPECT_EQ(takeAll(), std::vector<std::string>{"3"});
}

TEST_F(OutboxTest, AFolderThatCannotBeMadeIsAnError) {
    outbox_.reset();
    const fs::path file = folder_ / "a-file";
    std::ofstream(file) << "x";
    std::string error;
    EXPECT_FALSE(Outbox::open(file / "outbox", error));
    EXPECT_NE(error.find("cannot be made"), std::string::npos) << error;
}

} // namespace
} // namespace kelvara
