/*
 * Writes the journal on a thread of its own, so that callers do not wait for the file. Public
 * calls turn their arguments into jobs and post them; run() takes these in order, one at a time,
 * and hands each the journal. mutex_ guards the queue and the stop flag, not the journal. While
 * the queue is empty, rows the journal has kept back are tried again.
 */
#include "journal/JournalWriter.h"

#include <chrono>

namespace kelvara {

namespace {

// How often rows kept back are tried again.
constexpr std::chrono::seconds kRetryKeptRows{1};

} // namespace

// The thread starts here, so thread_ must be declared after the members that run() uses.
JournalWriter::JournalWriter(ReadingJournal& journal, FailureReport reportFailure)
    : journal_(journal), reportFailure_(std::move(reportFailure)), thread_([this] { run(); }) {}

JournalWriter::~JournalWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    // run() looks at stopping_ only when the queue is empty, so jobs already posted are still
    // carried out.
    thread_.join();
}

// A reading that goes to no cell has one row, its outcome's, which follows at once.
ReadingOutput::Kept JournalWriter::take(const Reading& reading, const Kept&) {
    if (!reading.goesToCells())
        return {};
    struct Written {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    // Shared by the job and the returned function, as either may outlive this call.
    auto written = std::make_shared<Written>();
    post([row = journalReading(reading), written](ReadingJournal& journal) {
        journal.recordReceived(row);
        std::lock_guard<std::mutex> lock(written->mutex);
        written->done = true;
        written->changed.notify_all();
    });
    // Must not be called on the journal thread, which would then wait for itself.
    return [written] {
        std::unique_lock<std::mutex> lock(written->mutex);
        written->changed.wait(lock, [&] { return written->done; });
    };
}

void JournalWriter::lineNotTaken(const Reading& line, const std::string& why) {
    outcome(line, why);
}

void JournalWriter::outcome(const Reading& reading, const std::string& outcome) {
    post([row = journalReading(reading), outcome](ReadingJournal& journal) {
        journal.recordOutcome(row, outcome);
    });
}

// `ended` runs on the journal thread, after every job posted before it.
void JournalWriter::end(std::function<void()> ended) {
    post([ended = std::move(ended)](ReadingJournal&) { ended(); });
}

void JournalWriter::post(Job job) {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
    changed_.notify_all();
}

void JournalWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (jobs_.empty()) {
            if (stopping_) {
                return;
            }
            if (journal_.hasKeptRows()) {
                changed_.wait_for(lock, kRetryKeptRows);
            } else {
                changed_.wait(lock);
            }
        }
        Job job;
        if (!jobs_.empty()) {
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Unlocked during the write and the failure report, so post() is not held up by either.
        lock.unlock();
        if (job) {
            job(journal_);
        } else if (journal_.hasKeptRows()) {
            journal_.writeKeptRows();
        }
        if (const auto failure = journal_.takeFailureToReport()) {
            reportFailure_(*failure);
        }
        lock.lock();
    }
}

} // namespace kelvara
