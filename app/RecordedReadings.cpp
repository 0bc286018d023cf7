/*
 * Turns a session's reading into the journal's form and hands it to the plant's publisher, once on
 * arrival and once with its outcome. Both calls convert it afresh through the same function, so an
 * unchanged reading carries the same time, its id, in both.
 */
#include "app/RecordedReadings.h"

#include "app/PlantPublishing.h"
#include "capture/ValueChannels.h"
#include "delivery/CellContent.h"

namespace kelvara {
namespace {

// The program writes a TC-6DS value with the locale's decimal mark.
QString journalValue(const QString& value) {
    const QString text = value.trimmed();
    if (cellContentOf(text.toStdString()).kind != CellContent::Number)
        return text;
    // Reached only by text classed as a number: "12,5" so classed becomes "12.5", while other text
    // keeps its commas.
    return QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
}

} // namespace

JournalReading journalReading(const Reading& reading) {
    QStringList kept;
    for (const std::string& value : reading.values)
        kept << journalValue(QString::fromStdString(value));
    if (reading.values.empty())
        kept << journalValue(QString::fromStdString(reading.line));
    // Named only where the field table cut the values; a line kept whole names none.
    QStringList channels;
    const std::vector<std::string> names = ValueChannels(reading.modelIndex, reading.colourIndex);
    // Names and values pair by position, so a count that differs, say four names for three values,
    // leaves the channels empty rather than misaligned.
    if (reading.goesToCells() && names.size() == reading.values.size()) {
        for (const std::string& name : names)
            channels << QString::fromStdString(name);
    }
    // Cut to whole milliseconds, all that QDateTime holds.
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(reading.time.time_since_epoch());
    return {QDateTime::fromMSecsSinceEpoch(sinceEpoch.count()),
            QString::fromStdString(reading.model), QString::fromStdString(reading.colour), kept,
            channels};
}

ReadingOutput::Kept PlantRecords::take(const Reading& reading, const Kept&) {
    plant_.readingReceived(journalReading(reading));
    return {};
}

void PlantRecords::outcome(const Reading& reading, const std::string& outcome) {
    plant_.readingEnded(journalReading(reading), QString::fromStdString(outcome));
}

} // namespace kelvara
