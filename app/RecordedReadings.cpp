#include "app/RecordedReadings.h"

#include "app/PlantPublishing.h"
#include "delivery/CellContent.h"

namespace kelvara {
namespace {

// The program writes a TC-6DS value with the locale's decimal mark.
QString journalValue(const QString& value) {
    const QString text = value.trimmed();
    if (cellContentOf(text.toStdString()).kind != CellContent::Number)
        return text;
    return QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
}

} // namespace

JournalReading journalReading(const RecordedReading& reading) {
    QStringList kept;
    for (const std::string& value : reading.values)
        kept << journalValue(QString::fromStdString(value));
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(reading.completed.time_since_epoch());
    return {QDateTime::fromMSecsSinceEpoch(sinceEpoch.count()),
            QString::fromStdString(reading.model), QString::fromStdString(reading.colour), kept};
}

ReadingRecords::RecordWait PlantRecords::received(const RecordedReading& reading) {
    plant_.readingReceived(journalReading(reading));
    return {};
}

void PlantRecords::outcome(const RecordedReading& reading, const std::string& outcome) {
    plant_.readingEnded(journalReading(reading), QString::fromStdString(outcome));
}

} // namespace kelvara
