#pragma once

#include <cstddef>
#include <string>

namespace kelvara {

// The levels every topic of a station begins with: <root>/<station>/readings and so on.
extern const char* const kDefaultTopicRoot; // "kelvara"
// The longest root, in characters: with the station (64) and the last level, a topic
// stays far below MQTT's 65535 bytes and within what brokers and their ACLs handle.
constexpr std::size_t kLongestTopicRoot = 128;

struct TopicRootParse {
    std::string root;  // the root to publish under; empty on error
    std::string error; // why the text is no topic root
};

// Reads the text of --topic-root or of the window's field: one or more MQTT topic levels
// separated by '/' (plant/site/area/line). Empty text stands for the default. Refused: an
// empty level (a '/' at either end, two in a row), the wildcards '+' and '#', a '$' at
// the start (the broker's own topics), a control character (NUL among them), text that
// is not UTF-8, and a root longer than kLongestTopicRoot characters.
TopicRootParse parseTopicRoot(const std::string& text);

} // namespace kelvara
