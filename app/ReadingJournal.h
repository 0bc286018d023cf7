#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <QByteArray>

#include <deque>
#include <functional>
#include <optional>

namespace kelvara {

// One completed reading as the journal records it.
struct JournalReading {
    QDateTime completed; // when the capture handed it to the delivery
    QString model;
    QString colour;
    QStringList values; // as delivered, in order
    // What each value measures, in the order of the values ("C", "M", "Y", "V"); empty
    // where they measure no channel that the line names.
    QStringList channels = {};
};

// A journal of every reading, so that readings outlive a spreadsheet closed without
// saving: one CSV file a day (RFC 4180, UTF-8) in its folder, a row when a reading is
// complete, before it is delivered, and a row of its outcome afterwards. A line that goes
// to no cell (skipped as too short, or of a model without positions in the spreadsheet)
// has its outcome row alone, with the line as its value. Each row is on the disk before
// the call returns, so a reading journalled survives the program being killed or the
// machine losing power right after. A row that cannot be written (the file is locked by a
// spreadsheet that opened it, the disk is full) is kept, and written with the rows after
// it, in order, as soon as the file takes them again.
//
// Columns: Reading (when the reading was complete: it joins a reading's rows), Time (of
// the row), Model, Colour, Outcome ("received", "delivered", "discarded", "skipped: ...",
// "not delivered: ..." or a failure's message), Value 1 to Value 4 (a reading's values
// in order, the columns after its last value empty), then Channels: what each value
// measures, in order ("C M Y V" for X-Rite All), empty for one value of no channel (the
// whole line, a density). A day's file begun by an earlier version keeps its header of
// nine columns; the rows appended to it have the tenth all the same.
class ReadingJournal {
public:
    using Clock = std::function<QDateTime()>;

    explicit ReadingJournal(QString folder, Clock clock = &QDateTime::currentDateTime);

    const QString& folder() const { return folder_; }

    void recordReceived(const JournalReading& reading);
    void recordOutcome(const JournalReading& reading, const QString& outcome);

    // Tries again to write the rows kept back, at most once a second; false while some
    // are still kept.
    bool writeKeptRows();
    bool hasKeptRows() const { return !kept_.empty(); }

    // The first failure to write, as a message for the operator, once; then nothing
    // until a row has been written again.
    std::optional<QString> takeFailureToReport();

    // The folder of the user's data where the program keeps its journal.
    static QString standardFolder();

private:
    struct Row {
        QString path; // the file of its day
        QByteArray bytes;
    };

    void append(const JournalReading& reading, const QString& outcome);
    bool writeRow(const Row& row);

    QString folder_;
    Clock clock_;
    std::deque<Row> kept_;
    QDateTime lastTry_;
    std::optional<QString> failure_;
    bool failureReported_ = false;
};

// Local time with its offset from UTC and milliseconds: 2026-12-15T18:30:05.123+01:00. A
// reading's time in this form is its id, in the journal and wherever it is published.
QString isoTime(const QDateTime& time);

// RFC 4180 fields and rows, for the journal and its tests.
QString csvField(const QString& text);
QString csvRow(const QStringList& fields);

} // namespace kelvara
