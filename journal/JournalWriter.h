#pragma once

#include "journal/ReadingJournal.h"
#include "session/ReadingOutput.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kelvara {

// Writes the journal's rows on a thread of its own, in the order they are given, so that
// the window never waits for the disk. A row is on the disk (or kept by the journal,
// while its file refuses it) once the wait that take() returns has ended, so a
// reading's "received" row can go before its first value. Rows kept back are tried again
// every second. An output of the session's readings. Every member is for one thread, the
// window's.
class JournalWriter : public ReadingOutput {
public:
    // Called on the writer's thread with the journal's message for the operator, once
    // per time it cannot write.
    using FailureReport = std::function<void(const std::string& message)>;

    JournalWriter(ReadingJournal& journal, FailureReport reportFailure);
    // Writes every row given so far, then ends the thread.
    ~JournalWriter() override;
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // The wait ends once the "received" row is on the disk, or kept.
    Kept take(const Reading& reading, const Kept& earlier) override;
    void outcome(const Reading& reading, const std::string& outcome) override;
    void lineNotTaken(const Reading& line, const std::string& why) override;
    // `ended` runs on the writer's thread once every row given before it is written or kept.
    void end(std::function<void()> ended) override;

private:
    using Job = std::function<void(ReadingJournal&)>;

    void post(Job job);
    void run();

    ReadingJournal& journal_;
    FailureReport reportFailure_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kelvara
