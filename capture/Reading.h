#pragma once

#include "capture/ReadingDelivery.h"

#include <chrono>
#include <string>
#include <vector>

namespace kelvara {

// One step of a reading's way into the spreadsheet: a value for the active cell, or the
// keys that move the cursor on after it.
struct ReadingStep {
    enum Kind { Value, Key, KeySequence };
    Kind kind = Value;
    std::string text; // Value: the cell's text; KeySequence: one move-code digit a key
    int moveCode = 0; // Key
};

// A reading: one complete line of the instrument, cut once at the model's positions the
// moment it was complete. Every output (the journal, the plant, the spreadsheet) takes
// this value; none of them reads the log.
struct Reading {
    // Names it wherever it goes, never the same for two readings (a UUID of version 7).
    std::string id;
    // When it was complete, by the machine's clock.
    std::chrono::system_clock::time_point time;
    int modelIndex = -1;
    std::string model; // as the model list names it
    int colourIndex = -1;
    std::string colour; // as the Color group names it; empty for none
    std::string line;   // the log's line, without its CR LF
    // As cut from the line, in order; the whole line for a model without positions.
    std::vector<std::string> values;
    std::vector<ReadingStep> steps; // values and keys for the spreadsheet

    // Whether it has positions in the spreadsheet (not so for the Macbeth RD-914).
    bool goesToCells() const { return !steps.empty(); }
};

// Collects a reading's steps and values as the field table gives them.
class ReadingSteps : public ReadingDelivery {
public:
    explicit ReadingSteps(Reading& reading) : reading_(reading) {}

    void PutCellValue(const std::string& value) override {
        reading_.steps.push_back({ReadingStep::Value, value});
        reading_.values.push_back(value);
    }
    void SendKey(int moveCode) override {
        reading_.steps.push_back({ReadingStep::Key, {}, moveCode});
    }
    void SendKeySequence(const std::string& keys) override {
        reading_.steps.push_back({ReadingStep::KeySequence, keys});
    }
    void Beep() override {}

private:
    Reading& reading_;
};

// Hands a reading's steps, in order, to a delivery.
inline void ReplaySteps(const Reading& reading, ReadingDelivery& delivery) {
    for (const ReadingStep& step : reading.steps) {
        switch (step.kind) {
        case ReadingStep::Value:
            delivery.PutCellValue(step.text);
            break;
        case ReadingStep::Key:
            delivery.SendKey(step.moveCode);
            break;
        case ReadingStep::KeySequence:
            delivery.SendKeySequence(step.text);
            break;
        }
    }
}

} // namespace kelvara
