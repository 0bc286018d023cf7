#pragma once

#include "capture/InstrumentModels.h"

#include <string>
#include <vector>

namespace kelvara {

// A piece of a sample line: text as the instrument sends it, or one of its values.
struct SamplePiece {
    bool isValue = false;
    std::string channel; // a value's channel, as the fields name it; "" for none
    std::string text;
};

// What an instrument sends for one reading, and what the cells take from it.
struct SampleReading {
    std::string bytes;
    std::vector<std::string> cells;
};

// The colour the simulator plays and samples are read under: "C M Y K", so that a model
// that reads the colour gives all its values.
int SampleColour();

// Whether `text` can name a channel: one to eight letters, digits, '*' or '_'.
bool IsChannelName(const std::string& text);

// The pieces of a sample template: the line as sent, with each value in braces, its
// channel before a colon where it has one ("V{V:1.45}\r", "D  { 1.45}\r\n"); "{{" and "}}"
// stand for a brace. Throws Exception naming the fault of a template that cannot be read.
std::vector<SamplePiece> ParseSampleTemplate(const std::string& text);

// The reading a line of these pieces makes: their texts one after the other, and the
// cells the model's values take from it (for the colour SampleColour). Each value of the
// model takes the first value piece of its channel not taken yet, scaled as the value
// says. Throws Exception when a value of the model finds none.
SampleReading TemplateReading(const InstrumentModel& model, const std::vector<SamplePiece>& pieces);

// A TC-6DS reading of `value` (-999 to 9999): three digits as single bytes, lowest first,
// then the fourth digit, or -1 for a negative value, then two status bytes; its cell is
// the value scaled as the model's value says.
SampleReading Tc6dsDigitsReading(const InstrumentModel& model, int value);

// The model's sample as written (a TC-6DS sample sends 1235). Throws Exception where the
// sample cannot be read or its values do not match the model's.
SampleReading SampleReadingOf(const InstrumentModel& model);

} // namespace kelvara
