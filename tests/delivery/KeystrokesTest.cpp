#include "delivery/Keystrokes.h"
#include "RecordingBackends.h"
#include "common/Exception.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

using Calls = std::vector<std::string>;

struct KeyCase {
    const char* what;   // "key N" for SendKey(N), "keys TEXT" for SendKeySequence(TEXT)
    int enterKeyChoice; // 0 Enter, 1 Tab
    Calls calls;        // what reaches the pause and the window in front
    const char* error;  // the conversion error's message, or nullptr
};

Calls run(const KeyCase& c, std::string& error) {
    CallLog log;
    RecordingWindowSystem windows(log);
    Keystrokes keystrokes(
        windows, [&] { return c.enterKeyChoice; }, recordingSleep(log));
    const std::string what = c.what;
    try {
        if (what.rfind("keys ", 0) == 0) {
            keystrokes.SendKeySequence(what.substr(5));
        } else {
            keystrokes.SendKey(std::stoi(what.substr(4)));
        }
    } catch (const EConvertError& e) {
        error = e.Message();
    }
    return log.calls;
}

TEST(KeystrokesTest, MoveCodesAndTheEnterKeyChoiceGiveTheseKeys) {
    const KeyCase cases[] = {
        {"key 0", 0, {"sleep 500", "key Return"}, nullptr},
        {"key 0", 1, {"sleep 500", "key Tab"}, nullptr},
        {"key 0", 2, {"sleep 500"}, nullptr},
        {"key 1", 1, {"sleep 500", "key Right"}, nullptr},
        {"key 2", 0, {"sleep 500", "key Left"}, nullptr},
        {"key 3", 0, {"sleep 500", "key Tab"}, nullptr},
        {"key 3", 1, {"sleep 500", "key Tab"}, nullptr},
        {"key 4", 0, {"sleep 500"}, nullptr},
        {"key -1", 0, {"sleep 500"}, nullptr},
        {"keys 0222", 0, {"key Return", "key Left", "key Left", "key Left"}, nullptr},
        {"keys 0222", 1, {"key Tab", "key Left", "key Left", "key Left"}, nullptr},
        {"keys 3190", 0, {"key Tab", "key Right", "key Return"}, nullptr},
        {"keys ", 0, {}, nullptr},
        {"keys 01x2", 0, {"key Return", "key Right"}, "'x' is not a valid integer value"},
        {"keys  0", 0, {}, "' ' is not a valid integer value"},
        {"keys -1", 0, {}, "'-' is not a valid integer value"},
    };
    for (const KeyCase& c : cases) {
        std::string error;
        EXPECT_EQ(run(c, error), c.calls) << c.what << " with choice " << c.enterKeyChoice;
        EXPECT_EQ(error, c.error ? c.error : "") << c.what;
    }
}

TEST(KeystrokesTest, TheEnterKeyChoiceIsReadAtEachLineEnd) {
    CallLog log;
    RecordingWindowSystem windows(log);
    int choice = 0;
    Keystrokes keystrokes(
        windows, [&] { return choice; }, recordingSleep(log));

    keystrokes.SendKey(0);
    choice = 1;
    keystrokes.SendKeySequence("00");
    choice = 0;
    keystrokes.SendKey(0);

    EXPECT_EQ(log.calls,
              (Calls{"sleep 500", "key Return", "key Tab", "key Tab", "sleep 500", "key Return"}));
}

} // namespace
} // namespace kelvara
