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

// The wait ends once the row is on the disk; none without a row.
JournalRowWritten TMainForm::journalReceived(const QStringList& values) {
    if (!journal_ || values.isEmpty())
        return {};
    journalled_ = journalEntry(values);
    JournalRowWritten written = journal_->recordReceived(*journalled_);
    if (plant_)
        plant_->readingReceived(*journalled_);
    return written;
}

// Hands the reading just queued to the delivery, which begins it once its "received" row
// is on the disk: a reading in a cell is always in the journal too.
void TMainForm::sendReading(const JournalRowWritten& received) {
    delivery_->SendReading([received] { received.wait(); });
}

// A line that goes to no cell: one row, with its outcome and the line as its value.
void TMainForm::journalLine(const std::string& line, const QString& outcome) {
    if (!journal_)
        return;
    journal_->recordOutcome(journalEntry({QString::fromStdString(line)}), outcome);
}

void TMainForm::journalFailure(const QString& message) {
    if (!journal_ || !journalled_)
        return;
    journal_->recordOutcome(*journalled_, message);
    if (plant_)
        plant_->readingEnded(*journalled_, message);
}

void TMainForm::journalEnded(const QString& outcome) {
    if (!journal_ || !journalled_)
        return;
    journal_->recordOutcome(*journalled_, outcome);
    if (plant_)
        plant_->readingEnded(*journalled_, outcome);
    journalled_.reset();
}

void TMainForm::setJournal(ReadingJournal* journal) {
    journal_.reset();
    if (journal)
        // Shown once the window's handler of the moment has returned: a box opened inside
        // it would hold that handler meanwhile.
        journal_ = std::make_unique<JournalWriter>(*journal, [this](const QString& message) {
            mainThread_.post([text = message.toStdString()] { showException(text); });
        });
    // A document opened from the journal's folder is one of its files: saving it would
    // write over the journal. Asked on the delivery's thread.
    const QString folder = journal ? journal->folder() : QString();
    delivery_->RefuseFiles([folder](const std::string& file) {
        const QString canonical = QDir(folder).canonicalPath();
        return !file.empty() && !canonical.isEmpty() &&
               QFileInfo(QString::fromStdString(file)).canonicalPath() == canonical;
    });
}

} // namespace kelvara
