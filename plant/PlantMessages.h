#pragma once

#include "plant/PlantReading.h"

#include <string>

namespace kelvara {

// The station's name as it may stand in a topic: letters, digits, '-', '_' and '.' are
// kept, every other character (the topic separator '/', the wildcards '+' and '#',
// blanks, control characters) becomes '_'. Never empty, at most 64 characters.
std::string safeStationName(const std::string& name);

// <root>/<station>/readings, .../outcomes and .../status, of a valid topic root
// (parseTopicRoot) and a safe station name.
std::string readingsTopic(const std::string& root, const std::string& station);
std::string outcomesTopic(const std::string& root, const std::string& station);
std::string statusTopic(const std::string& root, const std::string& station);

// {"reading": id, "station": ..., "time": ..., "model": ..., "colour": ..., "values": [...]}:
// a value that is a decimal number (with a point or a comma) as a JSON number, any other
// as a JSON string.
std::string readingPayload(const std::string& station, const PlantReading& reading);

// {"reading": id, "time": ..., "outcome": ...}
std::string outcomePayload(const PlantOutcome& outcome);

// A JSON string literal of UTF-8 text, quotes included.
std::string jsonString(const std::string& text);

// A value as JSON: a number when the text is a decimal number ("1.47", " 1,535",
// "-0.05", "+2", ".5", "1e3"), written in the shortest form that reads back the same;
// otherwise a string.
std::string jsonValue(const std::string& text);

} // namespace kelvara
