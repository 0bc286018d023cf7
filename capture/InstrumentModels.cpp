/*
 * Holds the one list of instrument models and finds, adds and removes entries in it. The list is
 * filled from the built-in models on first use, and every model's index is its position there.
 */
#include "capture/InstrumentModels.h"

#include "capture/BuiltInModels.h"

namespace kelvara {

namespace {

// Appending to a deque leaves its elements in place, so pointers handed out by the lookups survive
// later additions; a vector could move them.
std::deque<InstrumentModel>& table() {
    static std::deque<InstrumentModel> models = [] {
        std::deque<InstrumentModel> rows;
        for (InstrumentModel& model : BuiltInModels()) {
            model.index = static_cast<int>(rows.size());
            rows.push_back(std::move(model));
        }
        return rows;
    }();
    return models;
}

} // namespace

const FieldLayout* LayoutFor(const InstrumentModel& model, int colorIndex) {
    // Without colours the index is ignored, even one out of range.
    if (!model.readsColour)
        return model.layouts.empty() ? nullptr : &model.layouts.front();
    if (colorIndex < 0 || static_cast<std::size_t>(colorIndex) >= model.layouts.size())
        return nullptr;
    return &model.layouts[static_cast<std::size_t>(colorIndex)];
}

const std::deque<InstrumentModel>& InstrumentModels() {
    return table();
}

std::size_t BuiltInModelCount() {
    static const std::size_t count = BuiltInModels().size();
    return count;
}

const InstrumentModel* FindInstrumentModel(int index) {
    const std::deque<InstrumentModel>& models = table();
    if (index < 0 || static_cast<std::size_t>(index) >= models.size())
        return nullptr;
    return &models[static_cast<std::size_t>(index)];
}

const InstrumentModel* FindInstrumentModelNamed(const std::string& name) {
    for (const InstrumentModel& model : table()) {
        if (model.name == name)
            return &model;
    }
    return nullptr;
}

int AddInstrumentModel(InstrumentModel model) {
    std::deque<InstrumentModel>& models = table();
    // The size before the push is the new row's position.
    model.index = static_cast<int>(models.size());
    models.push_back(std::move(model));
    return models.back().index;
}

void RemoveAddedInstrumentModels() {
    std::deque<InstrumentModel>& models = table();
    // Destroys the added rows, so pointers to them must no longer be used.
    models.resize(BuiltInModelCount());
}

} // namespace kelvara
