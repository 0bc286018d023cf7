#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace kelvara {

// The model index: the position of the instrument in the window's model list, or -1
// when none is selected. Every capture operation takes it as a plain int, since the
// window may hand over any position. The built-in models come first, at these positions;
// the instruments an operator adds follow them.
constexpr int kMacbethRd1151pb = 0;
constexpr int kMacbethRd1255 = 1;
constexpr int kXRiteSingle = 2;
constexpr int kXRite3Color = 3;
constexpr int kXRiteAll = 4;
constexpr int kMacbethRd914 = 5;
constexpr int kMacbethRd918 = 6;
constexpr int kTc6dsDensity = 7;
constexpr int kTc6dsReflection = 8;
constexpr int kXRite504Single = 9;
constexpr int kXRite504All = 10;

// When the watched line of the log is a complete reading (CompletionThreshold.h).
struct CompletionRule {
    enum Kind {
        LongerThan, // once the line is longer than `length` characters
        LineEnd,    // once its CR LF has arrived, with text before it
        Characters, // once `length` characters have arrived (as the log shows them, after
                    // the byte transform): for lines that hold no line end
    };
    Kind kind = LineEnd;
    std::size_t length = 0;
};

enum class LineParity { None, Even, Odd, Mark, Space };

// The line settings an instrument uses.
struct ModelLineSettings {
    unsigned long baudRate = 1200;
    unsigned dataBits = 8;
    unsigned stopBits = 1;
    LineParity parity = LineParity::None;
};

// How the bytes received are written into the log (ReceivedLog.h).
enum class ByteTransform {
    None,                // as received
    SignedDecimals,      // each byte as its signed 8-bit decimal number (the TC-6DS)
    LinefeedAfterReturn, // an LF after each CR, so that a CR alone ends a line (X-Rite Single)
};

// What picking a model in the window does to the Color group.
enum class ColourGroupOnPick {
    Enable,           // the readings hold all four colours: any choice counts
    Disable,          // one value whatever the choice; the choice is left as it is
    DirectAndDisable, // one value, shown as Direct
    Leave,            // the group stays as it is
};

// Where a value stands on a reading line.
struct FieldRule {
    enum Kind {
        Positions, // `count` characters from position `start`, counted from 1 (Field.h)
        WholeLine, // the line as it is
        Tc6ds,     // the first four characters read backwards: the TC-6DS's digits
        NthNumber, // the `number`-th number on the line, counted from 1 (Field.h)
    };
    Kind kind = Positions;
    int start = 0;
    int count = 0;
    int number = 0;
};

// One value of a reading: where it stands, what it measures, how it becomes the cell's
// text, and the keys that follow it into the spreadsheet.
struct FieldValue {
    FieldRule field;
    // The channel's letter as the line labels it ("C", "V"), for the journal's Channels;
    // "" for a value of no channel (ValueChannels.h).
    std::string channel;
    // The field read as a number and multiplied by this, written in the general format
    // (ValueText.h); none: the field's text as it is.
    std::optional<double> scale;
    std::vector<int> keysAfter; // move codes (ReadingCodes.h)
    bool keysTogether = false;  // posted back to back rather than each after its pause
};

// The values of one reading, in the order of the cells.
using FieldLayout = std::vector<FieldValue>;

// A reading line for the simulator (SampleLine.h).
struct SampleLine {
    enum Kind {
        Template,    // `text` as sent, its values in braces: "V{V:1.45}\r"
        Tc6dsDigits, // four digits as single bytes, lowest first, then two status bytes
    };
    Kind kind = Template;
    std::string text;
};

// One instrument model: everything the window, the capture, the simulator and the
// journal know of it.
struct InstrumentModel {
    int index = -1;   // the position in the window's model list
    std::string name; // the list's entry
    CompletionRule completion;
    ModelLineSettings line; // the instrument's usual line settings
    ByteTransform transform = ByteTransform::None;
    // Its lines hold no line end: the capture ends each line it has taken, so that the
    // next bytes begin the next line.
    bool closesItsLine = false;
    // The values by colour: one layout for whatever the Color group shows, or (where
    // `readsColour`) one for each colour index; a colour without one gives no values.
    bool readsColour = false;
    std::vector<FieldLayout> layouts;
    bool pickShowsLine = true; // whether picking the model shows `line` in the window's lists
    ColourGroupOnPick colourGroup = ColourGroupOnPick::Disable;
    std::string commandOnPick; // sent to the instrument when picked, if not empty
    SampleLine sample;
};

// The values of a reading of `model` under the colour; null where it gives none.
const FieldLayout* LayoutFor(const InstrumentModel& model, int colorIndex);

// The models in the order of the window's model list: entry i has index i. The built-in
// ones first, then those added. Entries stay where they are while models are added.
const std::deque<InstrumentModel>& InstrumentModels();

// How many of them are built in.
std::size_t BuiltInModelCount();

// The model at that index, or null for -1 or any other index outside the list.
const InstrumentModel* FindInstrumentModel(int index);

// The model the list names so, or null.
const InstrumentModel* FindInstrumentModelNamed(const std::string& name);

// Adds a model after the others and returns its index, which it is given. Models are
// added before the window, the session or the simulator read the list, never while
// readings are taken. The caller has checked the row (InstrumentFile.h checks a file's).
int AddInstrumentModel(InstrumentModel model);

// Removes every model added, leaving the built-in ones: for tests.
void RemoveAddedInstrumentModels();

} // namespace kelvara
