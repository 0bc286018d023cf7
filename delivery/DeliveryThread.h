#pragma once

#include "capture/ReadingDelivery.h"
#include "delivery/Delivery.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kelvara {

// How a reading handed to the delivery thread ended, unless it was given up.
struct ReadingEnd {
    enum Kind { Delivered, Stopped };
    Kind kind = Delivered;
    std::string message; // Stopped: why, and what of the reading had landed
};

// What the delivery thread tells the window. Every member is called on the window's
// thread, in the order things happened on the delivery thread; all are required.
struct DeliveryReports {
    // The status text and the Excel button, as the automation sets them.
    ExcelCommandView view;
    // A failure of the reading's first step, once for each cause; the step is tried again.
    std::function<void(const std::string& message)> stepFailed;
    // A failure of the Excel button or of Start's last step.
    std::function<void(const std::string& message)> commandFailed;
    // Why the first step waits or fails has changed (see WaitingFor and FailingWith).
    std::function<void()> holdChanged;
    // The reading on its way was delivered, or stopped for good.
    std::function<void(const ReadingEnd& end)> readingEnded;
};

// Runs the delivery on a thread of its own, so that no call to the spreadsheet holds the
// window's thread, however long the spreadsheet takes to answer: launching it, Start's
// last step, every value and key and every check of its state are made there. On Windows
// the thread is a COM apartment of its own, which creates and owns the spreadsheet's
// objects.
//
// The window's thread queues a reading's steps through the ReadingDelivery calls and
// hands them over whole with SendReading(); the delivery thread carries them out, one
// reading at a time, in order. Delivering() holds from the first step queued until the
// window's thread has heard how the reading ended, so the capture hands over no other
// reading meanwhile. Every member is for the window's thread.
class DeliveryThread : public ReadingDelivery {
public:
    // Runs `work` on the window's thread, later, in the order posted.
    using Poster = std::function<void(std::function<void()> work)>;
    // Makes the delivery, on the delivery thread, over the view and the Enter Key choice
    // it is given.
    using MakeDelivery = std::function<std::unique_ptr<Delivery>(
        ExcelCommandView view, std::function<int()> enterKeyChoice)>;

    DeliveryThread(MakeDelivery make, DeliveryReports reports, Poster toWindow);
    // Ends the thread as soon as the call it is in has returned; steps not carried out
    // are dropped, and nothing more is reported.
    ~DeliveryThread() override;
    DeliveryThread(const DeliveryThread&) = delete;
    DeliveryThread& operator=(const DeliveryThread&) = delete;

    // Queue a reading's steps (see Delivery). A move-code digit that is not a digit
    // throws EConvertError here, after the keys before it are queued.
    void PutCellValue(const std::string& value) override;
    void SendKey(int moveCode) override;
    void SendKeySequence(const std::string& keys) override;
    void Beep() override;
    bool Delivering() const override { return inFlight_ || !queued_.empty(); }

    // Hands the steps queued since the last call to the delivery thread as one reading;
    // `first` runs there before any of them. Does nothing when none are queued.
    void SendReading(std::function<void()> first = {});

    // Sounds the beep at once, outside any reading.
    void BeepNow();
    // The Excel button and Start's last step; a failure is reported.
    void StartExcel();
    void Start();
    // Gives up the reading on its way, whatever its state. `then` hears, on the window's
    // thread, what of it had landed: nothing when no reading was on its way.
    void DiscardReading(std::function<void(std::optional<ReadingProgress> given)> then);
    // Files that no reading may go into (see Delivery::RefuseFiles); `refused` is called
    // on the delivery thread.
    void RefuseFiles(std::function<bool(const std::string& file)> refused);
    // Ends the thread as the destructor does, without waiting for it: `ended` runs on the
    // window's thread after everything else the thread reports, once the call it was in has
    // returned and the spreadsheet's objects are released.
    void End(std::function<void()> ended);
    // The Enter Key choice (0 Enter, 1 Tab) that a line end takes when its step begins.
    void SetEnterKeyChoice(int choice) { enterKeyChoice_ = choice; }

    // As last reported: why the first step waits for the spreadsheet, and why it fails
    // while it is tried again; empty otherwise.
    const std::string& WaitingFor() const { return waitingFor_; }
    const std::string& FailingWith() const { return failingWith_; }
    // Whether the reading on its way cannot move on by itself.
    bool Stalled() const { return Delivering() && (!waitingFor_.empty() || !failingWith_.empty()); }

    // Waits until the delivery thread has run everything handed to it and carried out
    // every step it can, then gives its automation handles, which stay as they are until
    // something is handed over again. For tests.
    const SpreadsheetAutomation& AutomationWhenIdle();

private:
    using Job = std::function<void(Delivery&)>;
    using TimePoint = std::chrono::steady_clock::time_point;

    void post(Job job);
    void run(const MakeDelivery& make);
    void runJob(const Job& job, Delivery& delivery);
    std::optional<TimePoint> advance(Delivery& delivery);
    void reportHold(const Delivery& delivery);
    void reportCommandFailure(const std::string& message);
    void report(std::function<void()> work);

    DeliveryReports reports_;
    Poster toWindow_;
    // Ends with this object, so that work posted to the window's thread that arrives
    // afterwards touches nothing.
    std::shared_ptr<DeliveryThread*> self_ = std::make_shared<DeliveryThread*>(this);

    // The window's thread only.
    std::vector<Job> queued_;
    bool inFlight_ = false;
    std::string waitingFor_;
    std::string failingWith_;

    std::atomic<int> enterKeyChoice_{0};

    // Shared between the two threads.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool busy_ = false;     // a job or a turn of the delivery is running
    bool stepsDue_ = false; // the delivery has steps it can carry out now
    bool stopping_ = false;
    std::function<void()> ended_; // reported once the thread has ended

    // The delivery thread only.
    std::string reportedWaiting_;
    std::string reportedFailing_;
    Delivery* delivery_ = nullptr; // for AutomationWhenIdle, once made

    std::thread thread_;
};

} // namespace kelvara
