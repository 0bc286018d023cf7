#pragma once

#include <functional>
#include <string>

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
        if (s.sink && s.enabled && s.enabled(channel))
            s.sink(channel, describe());
    }

private:
    struct State {
        Enabled enabled;
        Sink sink;
    };
    static State& state() {
        static State s;
        return s;
    }
};

} // namespace kelvara
