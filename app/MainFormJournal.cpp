// The journal of readings: a row when a reading is handed to the delivery, a row of its
// outcome afterwards; a single row for a line that goes to no cell. A journal that
// cannot be written never stops a reading.
#include "app/MainForm.h"
#include "app/PlantPublishing.h"
#include "app/RadioGroup.h"
#include "app/ReadingJournal.h"

#include "app/ExceptionDisplay.h"
#include "delivery/CellContent.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QTimer>

namespace kelvara {

namespace {

// A value as the journal keeps it: without the line's padding, and a number with the
// line's decimal point whatever the locale (the program writes a TC-6DS value with the
// locale's mark), so that every row of the file reads alike.
QString journalValue(const QString& value) {
    const QString text = value.trimmed();
    if (cellContentOf(text.toStdString()).kind != CellContent::Number)
        return text;
    return QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
}

} // namespace

JournalReading TMainForm::journalEntry(const QStringList& values) const {
    const int colour = RadioGroupColor->itemIndex();
    QStringList kept;
    for (const QString& value : values)
        kept << journalValue(value);
    return {QDateTime::currentDateTime(), ComboBoxModel->currentText(),
            colour >= 0 ? RadioGroupColor->button(colour)->text() : QString(), kept};
}

void TMainForm::journalReceived(const QStringList& values) {
    if (!journal_ || values.isEmpty())
        return;
    journalled_ = journalEntry(values);
    journal_->recordReceived(*journalled_);
    if (plant_)
        plant_->readingReceived(*journalled_);
    reportJournalFailure();
}

// A line that goes to no cell: one row, with its outcome and the line as its value.
void TMainForm::journalLine(const std::string& line, const QString& outcome) {
    if (!journal_)
        return;
    journal_->recordOutcome(journalEntry({QString::fromStdString(line)}), outcome);
    reportJournalFailure();
}

void TMainForm::journalFailure(const QString& message) {
    if (!journal_ || !journalled_)
        return;
    journal_->recordOutcome(*journalled_, message);
    if (plant_)
        plant_->readingEnded(*journalled_, message);
    reportJournalFailure();
}

void TMainForm::journalDelivered() {
    if (!journalled_ || delivery_->Delivering())
        return;
    journalEnded(QStringLiteral("delivered"));
}

void TMainForm::journalEnded(const QString& outcome) {
    if (!journal_ || !journalled_)
        return;
    journal_->recordOutcome(*journalled_, outcome);
    if (plant_)
        plant_->readingEnded(*journalled_, outcome);
    journalled_.reset();
    reportJournalFailure();
}

// Rows the journal could not write (its file locked by a spreadsheet that opened it) go
// in as soon as the file is free.
void TMainForm::writeKeptJournalRows() {
    if (journal_ && journal_->hasKeptRows()) {
        journal_->writeKeptRows();
        reportJournalFailure();
    }
}

// A document opened from the journal's folder is one of its files: readings never go
// into it, since saving it would write over the journal.
bool TMainForm::isJournalFile(const std::string& file) const {
    if (!journal_ || file.empty())
        return false;
    const QString folder = QDir(journal_->folder()).canonicalPath();
    return !folder.isEmpty() && QFileInfo(QString::fromStdString(file)).canonicalPath() == folder;
}

// Shown once the handler that wrote has returned: a box opened inside it would hold the
// reading's steps meanwhile.
void TMainForm::reportJournalFailure() {
    if (const auto failure = journal_->takeFailureToReport())
        QTimer::singleShot(0, this, [text = failure->toStdString()] { showException(text); });
}

} // namespace kelvara
