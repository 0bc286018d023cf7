#include "app/JournalWriter.h"

#include <chrono>
#include <memory>

namespace kelvara {

namespace {

// How often rows kept back are tried again.
constexpr std::chrono::seconds kRetryKeptRows{1};

} // namespace

JournalWriter::JournalWriter(ReadingJournal& journal, FailureReport reportFailure)
    : journal_(journal), folder_(journal.folder()), reportFailure_(std::move(reportFailure)),
      thread_([this] { run(); }) {}

JournalWriter::~JournalWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    thread_.join();
}

std::shared_future<void> JournalWriter::recordReceived(const JournalReading& reading) {
    auto written = std::make_shared<std::promise<void>>();
    std::shared_future<void> done = written->get_future().share();
    post([reading, written](ReadingJournal& journal) {
        journal.recordReceived(reading);
        written->set_value();
    });
    return done;
}

void JournalWriter::recordOutcome(const JournalReading& reading, const QString& outcome) {
    post([reading, outcome](ReadingJournal& journal) { journal.recordOutcome(reading, outcome); });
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
