/*
 * Takes journal writes off the calling threads. The recording calls copy their arguments into
 * jobs, post() queues them, and run(), on the writer's own thread, hands them to the journal one
 * at a time in the order posted. One mutex guards the queue and the stopping flag, while each
 * received row has its own small state on which a caller can wait until the row is through.
 */
#include "app/JournalWriter.h"

#include "app/RecordedReadings.h"

#include <chrono>

namespace kelvara {

namespace {

// How often rows kept back are tried again.
constexpr std::chrono::seconds kRetryKeptRows{1};

} // namespace

JournalWriter::JournalWriter(ReadingJournal& journal, FailureReport reportFailure)
    : journal_(journal), folder_(journal.folder()), reportFailure_(std::move(reportFailure)),
      thread_(QThread::create([this] { run(); })) {
    // Started in the body, not in the initialiser list, so that run() finds every member built.
    thread_->start();
}

// Jobs already queued still run, because run() looks at the flag only when the queue is empty.
JournalWriter::~JournalWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    thread_->wait();
}

void JournalRowWritten::wait() const {
    // A default-made row has no state and nothing to wait for.
    if (!state_)
        return;
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->changed.wait(lock, [this] { return state_->written; });
}

JournalRowWritten JournalWriter::recordReceived(const JournalReading& reading) {
    JournalRowWritten row;
    row.state_ = std::make_shared<JournalRowWritten::State>();
    post([reading, state = row.state_](ReadingJournal& journal) {
        journal.recordReceived(reading);
        std::lock_guard<std::mutex> lock(state->mutex);
        state->written = true;
        state->changed.notify_all();
    });
    return row;
}

void JournalWriter::recordOutcome(const JournalReading& reading, const QString& outcome) {
    post([reading, outcome](ReadingJournal& journal) { journal.recordOutcome(reading, outcome); });
}

ReadingRecords::RecordWait JournalWriter::received(const RecordedReading& reading) {
    return [row = recordReceived(journalReading(reading))] { row.wait(); };
}

void JournalWriter::outcome(const RecordedReading& reading, const std::string& outcome) {
    recordOutcome(journalReading(reading), QString::fromStdString(outcome));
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
        // Unlocked while the journal works, so that a slow write or failure report does not hold
        // up post().
        lock.unlock();
        // The job is empty when the wait ended by its timeout or the stop signal; kept rows then
        // get another try.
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
