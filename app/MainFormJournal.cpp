// Where the session's readings go besides the spreadsheet: the journal, and the plant's
// publisher.
#include "app/ExceptionDisplay.h"
#include "app/MainForm.h"
#include "app/PlantRecords.h"
#include "journal/JournalWriter.h"

#include <QDir>
#include <QFileInfo>

namespace kelvara {

void TMainForm::setJournal(ReadingJournal* journal) {
    // The writer before ends first, having written every row given: two writers would
    // share the journal's files.
    session_->setOutput(OutputSlot::Journal, nullptr);
    journal_ = journal;
    if (journal)
        // Shown once the window's handler of the moment has returned: a box opened inside
        // it would hold that handler meanwhile.
        session_->setOutput(
            OutputSlot::Journal,
            std::make_unique<JournalWriter>(*journal, [this](const std::string& message) {
                mainThread_.post([message] { showException(message); });
            }));
    // A document opened from the journal's folder is one of its files: saving it would
    // write over the journal. Asked on the delivery's thread.
    const QString folder = journal ? QString::fromStdString(journal->folder()) : QString();
    session_->RefuseFiles([folder](const std::string& file) {
        const QString canonical = QDir(folder).canonicalPath();
        return !file.empty() && !canonical.isEmpty() &&
               QFileInfo(QString::fromStdString(file)).canonicalPath() == canonical;
    });
}

void TMainForm::setSpreadsheetOn(bool on) {
    session_->setSpreadsheet(on);
}

void TMainForm::setPlantPublishing(PlantPublishing* plant) {
    plant_ = plant;
    session_->setOutput(OutputSlot::Plant,
                        plant ? std::make_unique<PlantRecords>(*plant) : nullptr);
}

} // namespace kelvara
