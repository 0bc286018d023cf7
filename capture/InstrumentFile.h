#pragma once

#include "capture/InstrumentModels.h"

#include <string>
#include <vector>

namespace kelvara {

// The version of the instruments file that this program reads ("version": 1).
constexpr int kInstrumentFileVersion = 1;

// What an instruments file gives: the models it defines, in its order, or the fault that
// keeps all of them out.
struct InstrumentFile {
    std::vector<InstrumentModel> models;
    // Empty for a good file; otherwise one line that names the file, the line and the
    // field: `instruments.json line 7: "fields"[1].number: must be a whole number from 1`.
    std::string fault;
    bool missing = false; // there is no such file (LoadInstrumentFile)
};

// Reads the text of an instruments file (JSON, README.md describes it), which `name`
// names in the fault. Each instrument is checked whole: its line settings, its completion
// against the positions its fields reach, and its sample line, which must put exactly the
// values it marks. A name that a built-in model has or that an instrument before it has
// (in any case) is a fault too. The models are not added to the table (AddInstrumentModel
// does that), and their indexes are not set.
InstrumentFile ReadInstrumentFile(const std::string& text, const std::string& name);

// Reads the file at `path` (UTF-8) as ReadInstrumentFile does. A file that cannot be read
// is a fault; one that is not there is none, and `missing`.
InstrumentFile LoadInstrumentFile(const std::string& path, const std::string& name);

} // namespace kelvara
