#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kelvara {

// What the program does, for whoever looks into a fault: the line, the capture, the calls
// to the spreadsheet and the keys. The layers below the window write here without knowing
// where it goes; the window sends it to its log (off unless switched on). Without a sink,
// nothing is formatted.
enum class DiagnosticChannel { serial, capture, delivery, keys };

class Diagnostics {
public:
    using Enabled = std::function<bool(DiagnosticChannel)>;
    using Sink = std::function<void(DiagnosticChannel, const std::string&)>;

    // Set once, before any thread that writes here starts; both must be thread-safe.
    static void install(Enabled enabled, Sink sink) {
        state().enabled = std::move(enabled);
        state().sink = std::move(sink);
    }

    // Writes the text that `describe` makes, only when the channel is on.
    template <class Describe> static void note(DiagnosticChannel channel, Describe&& describe) {
        const State& s = state();
        if (!s.sink || !s.enabled || !s.enabled(channel))
            return;
        Thread& thread = thisThread();
        if (thread.held & bit(channel))
            thread.kept.push_back({channel, describe()});
        else
            s.sink(channel, describe());
    }

    // While one lives, its thread's notes of the channel are kept back: written once
    // release() is called, dropped if it never is. For a step tried again, whose try is
    // written only when it ends otherwise than the one before.
    class Held {
    public:
        Held(DiagnosticChannel channel, bool on) : channel_(channel), before_(thisThread().held) {
            if (on)
                thisThread().held |= bit(channel);
        }
        ~Held() {
            thisThread().held = before_;
            if (before_ == 0)
                thisThread().kept.clear();
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

        // Writes `first` (on the held channel, where not empty), then what was kept back, and
        // from now on writes at once.
        void release(const std::vector<std::string>& first = {}) {
            Thread& thread = thisThread();
            thread.held = before_;
            std::vector<Kept> kept;
            kept.swap(thread.kept);
            for (const std::string& text : first)
                note(channel_, [&] { return text; });
            const State& s = state();
            for (const Kept& held : kept)
                if (s.sink)
                    s.sink(held.channel, held.text);
        }

    private:
        DiagnosticChannel channel_;
        unsigned before_;
    };

private:
    struct State {
        Enabled enabled;
        Sink sink;
    };
    static State& state() {
        static State s;
        return s;
    }
    struct Kept {
        DiagnosticChannel channel;
        std::string text;
    };
    // A thread's channels held back, and their notes kept meanwhile.
    struct Thread {
        unsigned held = 0;
        std::vector<Kept> kept;
    };
    static unsigned bit(DiagnosticChannel channel) { return 1u << static_cast<unsigned>(channel); }
    static Thread& thisThread() {
        thread_local Thread thread;
        return thread;
    }
};

} // namespace kelvara
