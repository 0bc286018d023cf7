#include "app/ReadingJournal.h"

#include "delivery/CellContent.h"

#include "app/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>

namespace kelvara {
namespace {

// Readers take the values from the sixth column on: new columns go after them.
const QStringList kHeader = {QStringLiteral("Reading"), QStringLiteral("Time"),
                             QStringLiteral("Model"),   QStringLiteral("Colour"),
                             QStringLiteral("Outcome"), QStringLiteral("Value 1"),
                             QStringLiteral("Value 2"), QStringLiteral("Value 3"),
                             QStringLiteral("Value 4"), QStringLiteral("Channels")};
constexpr int kValueColumns = 4;

// A spreadsheet opening the journal would take a field that begins with one of these as
// a formula; a number such as -0.05 or +1,2 (either decimal mark) stays as it is.
bool readAsFormula(const QString& text) {
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case '=':
    case '@':
    case '\t':
    case '\r':
        return true;
    case '+':
    case '-':
        return cellContentOf(QString(text).replace(u',', u'.').toStdString()).kind !=
               CellContent::Number;
    default:
        return false;
    }
}

} // namespace

QString isoTime(const QDateTime& time) {
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString csvField(const QString& text) {
    const QString safe = readAsFormula(text) ? QLatin1Char('\'') + text : text;
    // A plain scan, not a regular expression: the journal's writer thread then never
    // takes Qt's per-thread regular-expression stack, which Windows frees late at exit.
    const bool special = std::any_of(safe.begin(), safe.end(), [](QChar c) {
        return c == QLatin1Char('"') || c == QLatin1Char(',') || c == QLatin1Char('\r') ||
               c == QLatin1Char('\n');
    });
    if (!special)
        return safe;
    QString quoted = safe;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvRow(const QStringList& fields) {
    QStringList row;
    for (const QString& field : fields)
        row << csvField(field);
    return row.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

ReadingJournal::ReadingJournal(QString folder, Clock clock)
    : folder_(std::move(folder)), clock_(std::move(clock)) {}

// The program's data folder (~/.local/share/Kelvara, %LOCALAPPDATA%\\Kelvara), named
// here because the application's own name is the caption of its message boxes.
QString ReadingJournal::standardFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Kelvara/journal");
}

void ReadingJournal::recordReceived(const JournalReading& reading) {
    append(reading, QStringLiteral("received"));
}

void ReadingJournal::recordOutcome(const JournalReading& reading, const QString& outcome) {
    append(reading, outcome);
}

void ReadingJournal::append(const JournalReading& reading, const QString& outcome) {
    const QDateTime now = clock_();
    QStringList fields{isoTime(reading.completed), isoTime(now), reading.model, reading.colour};
    fields << outcome << reading.values;
    // Channels stays in its column whatever the number of values.
    for (qsizetype value = reading.values.size(); value < kValueColumns; ++value)
        fields << QString();
    fields << reading.channels.join(QLatin1Char(' '));
    const QString path =
        folder_ + QLatin1Char('/') + now.date().toString(Qt::ISODate) + QStringLiteral(".csv");
    kept_.push_back({path, csvRow(fields).toUtf8()});
    lastTry_ = QDateTime();
    writeKeptRows();
}

bool ReadingJournal::writeKeptRows() {
    const QDateTime now = clock_();
    if (kept_.empty() || (lastTry_.isValid() && lastTry_.msecsTo(now) < 1000))
        return kept_.empty();
    lastTry_ = now;
    while (!kept_.empty()) {
        if (!writeRow(kept_.front()))
            return false;
        kept_.pop_front();
    }
    failure_.reset();
    failureReported_ = false;
    return true;
}

bool ReadingJournal::writeRow(const Row& row) {
    QFile file(row.path);
    const auto fail = [&](const QString& why) {
        if (!failure_)
            failure_ = QStringLiteral("The journal of readings cannot be written: %1 (%2). "
                                      "Readings still go to the spreadsheet. The journal keeps "
                                      "its rows and writes them once it can.")
                           .arg(why, QDir::toNativeSeparators(row.path));
        return false;
    };
    if (!QDir().mkpath(folder_))
        return fail(QStringLiteral("its folder cannot be made"));
    const bool created = !file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return fail(file.errorString());
    const qint64 sizeBefore = file.size();
    QByteArray bytes;
    if (sizeBefore == 0) // a byte order mark, so that Excel reads the file as UTF-8
        bytes = QByteArrayLiteral("\xEF\xBB\xBF") + csvRow(kHeader).toUtf8();
    bytes += row.bytes;
    if (file.write(bytes) != bytes.size() || !syncFileToDisk(file) ||
        (created && !syncFolderToDisk(folder_))) {
        fail(file.error() != QFileDevice::NoError ? file.errorString()
                                                  : QStringLiteral("the disk did not take it"));
        // No half row stays behind for the next row to continue.
        file.resize(sizeBefore);
        return false;
    }
    return true;
}

std::optional<QString> ReadingJournal::takeFailureToReport() {
    if (!failure_ || failureReported_)
        return std::nullopt;
    failureReported_ = true;
    return failure_;
}

} // namespace kelvara
