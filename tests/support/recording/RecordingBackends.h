#pragma once

#include "delivery/AutomationObject.h"
#include "delivery/AutomationServer.h"
#include "delivery/Delivery.h"
#include "delivery/OleError.h"
#include "delivery/ReadingDocument.h"
#include "delivery/SpreadsheetInput.h"
#include "delivery/SpreadsheetWindow.h"
#include "delivery/WindowSystem.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kelvara {

// One log of everything the back ends were asked, in order:
//   "create Excel.Application"        -> the new object is "app#1"
//   "app#1 get ActiveCell"            -> the answer is "ActiveCell#1", then "#2", ...
//   "ActiveCell#1 put Value=1.23"
//   "wait 500", "key Return", "beep"       (keys posted to the spreadsheet's window)
//   "press Right"                           (keys through the spreadsheet's own input)
// A call whose text is in `failures` throws EOleError with that code and is not logged;
// a property read in `noObject` answers with no object.
//
// The delivery calls the back ends on its own thread: a test that reads or changes the log
// while a delivery thread runs uses the locked members (list, clear, fail, clearFailures, holdAt,
// release, reset).
struct CallLog {
    std::vector<std::string> calls;
    std::map<std::string, std::uint32_t> failures;
    std::set<std::string> noObject;
    std::map<std::string, int> made; // objects made so far, by kind
    // The cheap calls that ask an application whether it has gone (counted apart, so that
    // the log stays the calls of the readings), and their answer.
    std::atomic<int> probes{0};
    std::atomic<bool> gone{false};

    void record(const std::string& call) {
        std::unique_lock<std::mutex> lock(mutex);
        if (!heldAt.empty() && call == heldAt) {
            holding = true;
            changed.notify_all();
            changed.wait(lock, [&] { return heldAt != call; });
            holding = false;
        }
        if (auto failure = failures.find(call); failure != failures.end()) {
            throw EOleError(failure->second, "refused: " + call);
        }
        calls.push_back(call);
    }
    std::string newName(const std::string& kind) {
        std::lock_guard<std::mutex> lock(mutex);
        return kind + "#" + std::to_string(++made[kind]);
    }
    bool answersNoObject(const std::string& call) {
        std::lock_guard<std::mutex> lock(mutex);
        return noObject.count(call) > 0;
    }

    std::vector<std::string> list() const {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
    }
    void fail(const std::string& call, std::uint32_t code) {
        std::lock_guard<std::mutex> lock(mutex);
        failures[call] = code;
    }
    void clearFailures() {
        std::lock_guard<std::mutex> lock(mutex);
        failures.clear();
    }
    // A spreadsheet that takes its time: the call `call` waits, before it is logged, until
    // release().
    void holdAt(const std::string& call) {
        std::lock_guard<std::mutex> lock(mutex);
        heldAt = call;
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        heldAt.clear();
        changed.notify_all();
    }
    // Whether the held call has been reached and waits.
    bool isHolding() const {
        std::lock_guard<std::mutex> lock(mutex);
        return holding;
    }

    // Back to a new log: no calls, failures or objects.
    void reset() {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
        failures.clear();
        noObject.clear();
        made.clear();
    }

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::string heldAt;
    bool holding = false;
};

// How often `call` is among `calls`.
inline std::ptrdiff_t countOf(const std::vector<std::string>& calls, const std::string& call) {
    return std::count(calls.begin(), calls.end(), call);
}

// The values written into cells, in the order they were written.
inline std::vector<std::string> cellValues(const CallLog& calls) {
    const std::string put = " put Value=";
    std::vector<std::string> values;
    for (const std::string& call : calls.list()) {
        if (const auto at = call.find(put); at != std::string::npos)
            values.push_back(call.substr(at + put.size()));
    }
    return values;
}

inline const char* keyName(NavigationKey key) {
    static const char* const names[] = {"Return", "Tab", "Right", "Left"};
    return names[static_cast<int>(key)];
}

// A spreadsheet that takes keys through its own toolkit, as Calc does. It answers
// state() from `states`, and whether a key is taken from `keys`: pressKey() and each
// lastKey() after it take the next answer, front first; then Ready and Taken. Its cursor
// stands where `cursorAt` says; keys do not move it.
struct RecordingInput : SpreadsheetInput {
    explicit RecordingInput(CallLog& log) : log(log) {}

    State state() override { return next(states, State::Ready); }
    CellPosition cursor() override { return cursorAt; }
    KeyState pressKey(NavigationKey key) override {
        log.record(std::string("press ") + keyName(key));
        return lastKey();
    }
    KeyState lastKey() override { return next(keys, KeyState::Taken); }

    template <class T> static T next(std::deque<T>& answers, T otherwise) {
        if (answers.empty()) {
            return otherwise;
        }
        const T answer = answers.front();
        answers.pop_front();
        return answer;
    }

    CallLog& log;
    std::deque<State> states;
    std::deque<KeyState> keys;
    CellPosition cursorAt;
};

// A spreadsheet that takes keys through its window, as Excel does. It answers state() from
// `states`, front first; then Ready. Its cursor stands on `cursorAt`; a posted key moves it
// one cell as the key moves it (Enter down, Tab and Right right, Left left), `lateBy` after
// the post by the clock `now` (at once without one), or never while `stuck`. With
// `releaseFails`, a key's release cannot be posted after its press.
struct RecordingWindow : SpreadsheetWindow {
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit RecordingWindow(CallLog& log) : log(log) {}

    State state() override { return RecordingInput::next(states, State::Ready); }
    CellPosition cursor() override {
        while (!moving.empty() && (!now || now() >= moving.front().first)) {
            cursorAt = movedBy(moving.front().second, cursorAt);
            moving.pop_front();
        }
        return cursorAt;
    }
    Posted postKey(NavigationKey key) override {
        log.record(std::string("key ") + keyName(key));
        if (!stuck) {
            moving.emplace_back(now ? now() + lateBy : TimePoint{}, key);
        }
        return releaseFails ? Posted::PressOnly : Posted::PressAndRelease;
    }

    static CellPosition movedBy(NavigationKey key, CellPosition cell) {
        switch (key) {
        case NavigationKey::Return:
            ++cell.row;
            break;
        case NavigationKey::Tab:
        case NavigationKey::Right:
            ++cell.column;
            break;
        case NavigationKey::Left:
            cell.column = cell.column > 0 ? cell.column - 1 : 0;
            break;
        }
        return cell;
    }

    CallLog& log;
    std::deque<State> states;
    CellPosition cursorAt;
    std::function<TimePoint()> now;
    std::chrono::milliseconds lateBy{0};
    bool stuck = false;
    bool releaseFails = false;
    std::deque<std::pair<TimePoint, NavigationKey>> moving; // posted, not yet shown
};

// A spreadsheet that tells its documents apart, as Calc and Excel do. The document in
// front has the file `fileInFront`; pinned() answers from `states`, front first, then
// InFront. Pins are counted, not logged, so that the log stays the calls that reach the
// cells. It speaks of its documents in `wordsUsed` (Calc's by default).
struct RecordingDocument : ReadingDocument {
    std::string fileInFront() override { return file; }
    void pin() override { ++pins; }
    State pinned() override { return next(states); }
    void unpin() override { ++unpins; }
    const Words& words() const override { return *wordsUsed; }

    static State next(std::deque<State>& answers) {
        if (answers.empty()) {
            return State::InFront;
        }
        const State answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::string file;
    std::deque<State> states;
    int pins = 0;
    int unpins = 0;
    const Words* wordsUsed = &kDocumentWords;
};

class RecordingObject : public AutomationObject {
public:
    RecordingObject(CallLog& log, std::string name, SpreadsheetInput* input = nullptr,
                    SpreadsheetWindow* window = nullptr, ReadingDocument* document = nullptr)
        : log_(log), name_(std::move(name)), input_(input), window_(window), document_(document) {}

    AutomationHandle getProperty(const std::string& member) override {
        log_.record(name_ + " get " + member);
        if (log_.answersNoObject(name_ + " get " + member)) {
            return AutomationHandle();
        }
        return AutomationHandle(std::make_shared<RecordingObject>(log_, log_.newName(member)));
    }
    void putProperty(const std::string& member, const PropertyValue& value) override {
        log_.record(name_ + " put " + member + "=" + value.text);
    }
    SpreadsheetInput* input() override { return input_; }
    SpreadsheetWindow* window() override { return window_; }
    ReadingDocument* document() override { return document_; }
    bool applicationGone(bool mayCall) override {
        if (mayCall) {
            ++log_.probes;
        }
        return log_.gone;
    }
    const std::string& name() const { return name_; }

private:
    CallLog& log_;
    std::string name_;
    SpreadsheetInput* input_;
    SpreadsheetWindow* window_;
    ReadingDocument* document_;
};

// Creates application objects. With an `input`, they take keys through it, as Calc does;
// otherwise through a window, as Excel does: `window`, or one of the server's own that is
// always ready. With a `document`, they tell their documents apart.
class RecordingServer : public AutomationServer {
public:
    explicit RecordingServer(CallLog& log, SpreadsheetInput* input = nullptr,
                             SpreadsheetWindow* window = nullptr,
                             ReadingDocument* document = nullptr)
        : log_(log), input_(input), ownWindow_(log), window_(window ? window : &ownWindow_),
          document_(document) {}
    AutomationHandle createObject(const std::string& progId) override {
        log_.record("create " + progId);
        return AutomationHandle(std::make_shared<RecordingObject>(
            log_, log_.newName("app"), input_, input_ ? nullptr : window_, document_));
    }

private:
    CallLog& log_;
    SpreadsheetInput* input_;
    RecordingWindow ownWindow_;
    SpreadsheetWindow* window_;
    ReadingDocument* document_;
};

class RecordingWindowSystem : public WindowSystem {
public:
    explicit RecordingWindowSystem(CallLog& log, const FrontWindow* front = nullptr)
        : log_(log), front_(front) {}
    FrontWindow windowInFront() override { return front_ ? *front_ : FrontWindow::Other; }
    void beep() override { log_.record("beep"); }

private:
    CallLog& log_;
    const FrontWindow* front_;
};

// The name of the recorded object a handle holds, or "empty".
inline std::string nameOf(const AutomationHandle& handle) {
    if (handle.isEmpty()) {
        return "empty";
    }
    return static_cast<RecordingObject*>(handle.object())->name();
}

// A clock that stands still until a test moves it.
// A clock that moves only when a test moves it; read on the delivery's thread.
struct ManualClock {
    void advance(std::chrono::steady_clock::duration by) { now = now.load() + by; }
    Delivery::Clock clock() {
        return [this] { return now.load(); };
    }

    std::atomic<std::chrono::steady_clock::time_point> now{};
};

// A clock on which every pause has passed by the next look: for windows whose timers
// should not wait.
inline Delivery::Clock hurriedClock() {
    return [now = std::chrono::steady_clock::time_point{}]() mutable {
        return now += std::chrono::seconds(1);
    };
}

// Carries out everything queued, as the window's delivery timer does, recording each
// wait for the spreadsheet or a pause as "wait N" and moving the clock on by it.
// Failures propagate. Gives up after `rounds`.
inline void deliverAll(Delivery& delivery, ManualClock& clock, CallLog& log, int rounds = 100) {
    for (int round = 0; round < rounds; ++round) {
        const auto wait = delivery.Advance();
        if (!wait) {
            return;
        }
        if (wait->count() > 0) {
            log.record("wait " + std::to_string(wait->count()));
            clock.advance(*wait);
        }
    }
}

} // namespace kelvara
