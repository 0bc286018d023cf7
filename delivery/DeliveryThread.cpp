/*
 * Runs a delivery object on its own thread and carries messages between it and the window's
 * thread. Calls from the window become jobs in a locked queue, which the loop in run() takes one
 * at a time before giving the delivery its next turn. A reading's steps gather first in a list
 * that only the window's thread touches, and SendReading() hands them over as a single job.
 * Results travel back as closures given to the poster, so the state the window reads is changed on
 * its own thread.
 */
#include "delivery/DeliveryThread.h"

#include "common/NumberText.h"
#include "delivery/ComApartment.h"

#include <exception>

namespace kelvara {

namespace {

// How often the thread looks, without a call, whether the spreadsheet has gone away.
constexpr std::chrono::milliseconds kCheckInterval{200};

} // namespace

DeliveryThread::DeliveryThread(MakeDelivery make, DeliveryReports reports, Poster toWindow)
    : reports_(std::move(reports)), toWindow_(std::move(toWindow)) {
    // Started in the body, once the members the thread uses have been constructed.
    thread_ = std::thread([this, make = std::move(make)] { run(make); });
}

DeliveryThread::~DeliveryThread() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    // Joining first keeps the mutex, queue and reports alive until the loop has left them.
    thread_.join();
}

void DeliveryThread::End(std::function<void()> ended) {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    ended_ = std::move(ended);
    changed_.notify_all();
}

void DeliveryThread::PutCellValue(const std::string& value) {
    queued_.push_back([value](Delivery& delivery) { delivery.PutCellValue(value); });
}

void DeliveryThread::SendKey(int moveCode) {
    queued_.push_back([moveCode](Delivery& delivery) { delivery.SendKey(moveCode); });
}

void DeliveryThread::SendKeySequence(const std::string& keys) {
    for (char digit : keys) {
        const std::string code(1, digit);
        // With "12x", the jobs for 1 and 2 are already queued when x throws.
        StrToInt(code); // a text that is not a digit fails here, as the delivery would
        queued_.push_back([code](Delivery& delivery) { delivery.SendKeySequence(code); });
    }
}

void DeliveryThread::Beep() {
    queued_.push_back([](Delivery& delivery) { delivery.Beep(); });
}

void DeliveryThread::SendReading(std::function<void()> first) {
    if (queued_.empty()) {
        return;
    }
    // Keeps Delivering() true once the list is emptied below, until an ending report or a
    // successful discard clears it.
    inFlight_ = true;
    post([this, first = std::move(first), steps = std::move(queued_)](Delivery& delivery) {
        if (first) {
            try {
                first();
            } catch (const std::exception& failure) {
                // A failure of `first` is only reported; the reading's steps still follow.
                reportCommandFailure(failure.what());
            }
        }
        for (const Job& step : steps) {
            step(delivery);
        }
    });
    queued_.clear();
}

void DeliveryThread::BeepNow() {
    post([](Delivery& delivery) { delivery.BeepNow(); });
}

void DeliveryThread::StartExcel() {
    post([](Delivery& delivery) { delivery.StartExcel(); });
}

void DeliveryThread::Start() {
    post([](Delivery& delivery) { delivery.Start(); });
}

void DeliveryThread::DiscardReading(std::function<void(std::optional<ReadingProgress>)> then) {
    queued_.clear();
    post([this, then = std::move(then)](Delivery& delivery) {
        std::optional<ReadingProgress> given = delivery.DiscardReading();
        reportHold(delivery);
        report([this, then, given] {
            // Nothing is given when the reading had already ended on the delivery thread; its own
            // ending report, posted earlier, has then cleared the flag.
            if (given) {
                inFlight_ = false;
            }
            then(given);
        });
    });
}

void DeliveryThread::RefuseFiles(std::function<bool(const std::string&)> refused) {
    post([refused = std::move(refused)](Delivery& delivery) { delivery.RefuseFiles(refused); });
}

const SpreadsheetAutomation& DeliveryThread::AutomationWhenIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    // A stalled reading counts as idle, since stepsDue_ is false for it; otherwise this could wait
    // as long as the spreadsheet stays unready.
    changed_.wait(lock, [this] { return delivery_ && jobs_.empty() && !busy_ && !stepsDue_; });
    return delivery_->automation();
}

void DeliveryThread::post(Job job) {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
    changed_.notify_all();
}

// The thread's loop: what the window's thread handed over, in order, then the delivery's
// steps as they come due, and now and then a look whether the spreadsheet is still there.
void DeliveryThread::run(const MakeDelivery& make) {
    const ComApartment apartment;
    ExcelCommandView view{[this](const std::string& text) {
                              report([this, text] { reports_.view.setStatusText(text); });
                          },
                          [this](bool enabled) {
                              report([this, enabled] { reports_.view.setExcelEnabled(enabled); });
                          }};
    std::unique_ptr<Delivery> delivery =
        make(std::move(view), [this] { return enterKeyChoice_.load(); });
    // When the delivery's next turn is due; nothing while it has no steps. Deadlines stay
    // near the present: some platforms' waits overflow on the clock's extremes.
    std::optional<TimePoint> stepsAt;
    TimePoint checkAt = std::chrono::steady_clock::now() + kCheckInterval;
    std::unique_lock<std::mutex> lock(mutex_);
    delivery_ = delivery.get();
    changed_.notify_all();
    for (;;) {
        // Sleeps until the nearer deadline: a retry due in 50 ms comes before a check due in 200
        // ms. A new job or a stop ends the wait early.
        changed_.wait_until(lock, stepsAt ? std::min(*stepsAt, checkAt) : checkAt,
                            [this] { return stopping_ || !jobs_.empty(); });
        // Stopping is tested before the queue, so jobs still waiting are dropped.
        if (stopping_) {
            break;
        }
        Job job;
        if (!jobs_.empty()) {
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Set under the same lock that took the job, so AutomationWhenIdle() can't see an empty
        // queue while that job is still to run. The lock is then released, so that posting never
        // waits for the spreadsheet.
        busy_ = true;
        lock.unlock();
        auto now = std::chrono::steady_clock::now();
        if (job) {
            runJob(job, *delivery);
            now = std::chrono::steady_clock::now();
            // A job may have added steps or dropped them all, so the old deadline no longer holds:
            // remaining steps are due at once, even in the middle of a retry wait.
            stepsAt = delivery->Delivering() ? std::optional<TimePoint>(now) : std::nullopt;
        }
        if (now >= checkAt) {
            delivery->CheckSpreadsheet();
            checkAt = now + kCheckInterval;
        }
        // No step is taken in a pass that ran a job. Waiting jobs therefore go first, and a
        // discard gets in before the next turn.
        if (!job && stepsAt && now >= *stepsAt) {
            stepsAt = advance(*delivery);
        }
        lock.lock();
        busy_ = false;
        stepsDue_ = delivery->Delivering() && !delivery->Stalled();
        changed_.notify_all();
    }
    delivery_ = nullptr;
    std::function<void()> ended = std::move(ended_);
    lock.unlock();
    // Released here, in the apartment that made the spreadsheet's objects.
    delivery.reset();
    if (ended) {
        // Posted last, after the delivery is destroyed, so it follows the thread's other reports.
        report(std::move(ended));
    }
}

void DeliveryThread::runJob(const Job& job, Delivery& delivery) {
    // An exception leaving the thread's function would end the whole program, so a job's failure
    // becomes a report and the loop goes on.
    try {
        job(delivery);
    } catch (const std::exception& failure) {
        reportCommandFailure(failure.what());
    } catch (...) {
        reportCommandFailure("Unknown exception");
    }
}

// One turn of the delivery; returns when the next is due, nothing once the reading has
// ended.
std::optional<DeliveryThread::TimePoint> DeliveryThread::advance(Delivery& delivery) {
    // Taken before the turn, so waits count from its start: a 50 ms wait after a turn of 30 ms
    // leaves 20 ms.
    const auto now = std::chrono::steady_clock::now();
    try {
        const std::optional<Delivery::Wait> wait = delivery.Advance();
        reportHold(delivery);
        if (wait) {
            return now + *wait;
        }
        report([this] {
            inFlight_ = false;
            reports_.readingEnded({ReadingEnd::Delivered, {}});
        });
    } catch (const EReadingStopped& stopped) {
        // The changed hold is reported before the ending, so the window has the current reasons
        // when it hears that the reading stopped. No retry time is returned, unlike for the
        // general failure below.
        reportHold(delivery);
        report([this, message = stopped.Message()] {
            inFlight_ = false;
            reports_.readingEnded({ReadingEnd::Stopped, message});
        });
    } catch (const std::exception& failure) {
        reportHold(delivery);
        report([this, message = std::string(failure.what())] { reports_.stepFailed(message); });
        return now + Delivery::kRetryInterval;
    }
    return std::nullopt;
}

void DeliveryThread::reportHold(const Delivery& delivery) {
    // Compared with what was last reported, so a step retried for the same reason doesn't notify
    // the window again at each try.
    if (delivery.WaitingFor() == reportedWaiting_ && delivery.FailingWith() == reportedFailing_) {
        return;
    }
    reportedWaiting_ = delivery.WaitingFor();
    reportedFailing_ = delivery.FailingWith();
    report([this, waiting = reportedWaiting_, failing = reportedFailing_] {
        waitingFor_ = waiting;
        failingWith_ = failing;
        reports_.holdChanged();
    });
}

void DeliveryThread::reportCommandFailure(const std::string& message) {
    report([this, message] { reports_.commandFailed(message); });
}

// Runs `work` on the window's thread, unless this object has gone by then.
void DeliveryThread::report(std::function<void()> work) {
    // The weak pointer expires with this object. Testing it is enough because destruction and this
    // work both happen on the window's thread and can't overlap.
    toWindow_([self = std::weak_ptr<DeliveryThread*>(self_), work = std::move(work)] {
        if (self.lock()) {
            work();
        }
    });
}

} // namespace kelvara
