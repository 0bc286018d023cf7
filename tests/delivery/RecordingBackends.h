#pragma once

#include "delivery/AutomationServer.h"
#include "delivery/OleError.h"
#include "delivery/Variant.h"
#include "delivery/WindowSystem.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kelvara {

// One log of everything the back ends were asked, in order:
//   "create Excel.Application"        -> the new object is "app#1"
//   "app#1 get ActiveCell"            -> the answer is "ActiveCell#1", then "#2", ...
//   "ActiveCell#1 put Value=1.23"
//   "sleep 500", "key Return", "beep"
// A call whose text is in `failures` throws EOleError with that code and is not logged.
struct CallLog {
    std::vector<std::string> calls;
    std::map<std::string, std::uint32_t> failures;
    std::map<std::string, int> made; // objects made so far, by kind

    void record(const std::string& call) {
        if (auto failure = failures.find(call); failure != failures.end()) {
            throw EOleError(failure->second, "refused: " + call);
        }
        calls.push_back(call);
    }
    std::string newName(const std::string& kind) {
        return kind + "#" + std::to_string(++made[kind]);
    }
};

class RecordingObject : public AutomationObject {
public:
    RecordingObject(CallLog& log, std::string name) : log_(log), name_(std::move(name)) {}

    Variant getProperty(const std::string& member) override {
        log_.record(name_ + " get " + member);
        return Variant(std::make_shared<RecordingObject>(log_, log_.newName(member)));
    }
    void putProperty(const std::string& member, const std::string& text) override {
        log_.record(name_ + " put " + member + "=" + text);
    }
    const std::string& name() const { return name_; }

private:
    CallLog& log_;
    std::string name_;
};

class RecordingServer : public AutomationServer {
public:
    explicit RecordingServer(CallLog& log) : log_(log) {}
    Variant createObject(const std::string& progId) override {
        log_.record("create " + progId);
        return Variant(std::make_shared<RecordingObject>(log_, log_.newName("app")));
    }

private:
    CallLog& log_;
};

class RecordingWindowSystem : public WindowSystem {
public:
    explicit RecordingWindowSystem(CallLog& log) : log_(log) {}
    void postKey(NavigationKey key) override {
        static const char* const names[] = {"Return", "Tab", "Right", "Left"};
        log_.record(std::string("key ") + names[static_cast<int>(key)]);
    }
    void beep() override { log_.record("beep"); }

private:
    CallLog& log_;
};

// The name of the recorded object a handle holds, or "empty".
inline std::string nameOf(const Variant& handle) {
    if (handle.isEmpty()) {
        return "empty";
    }
    return static_cast<RecordingObject*>(handle.object())->name();
}

// A pause that only records its length.
inline auto recordingSleep(CallLog& log) {
    return [&log](std::chrono::milliseconds pause) {
        log.record("sleep " + std::to_string(pause.count()));
    };
}

} // namespace kelvara
