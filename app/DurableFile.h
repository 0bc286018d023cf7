#pragma once

#include <QString>

class QFile;

namespace kelvara {

// Asks the system to put what was written to an open file on the disk; false when it
// could not. One file per platform defines these.
bool syncFileToDisk(QFile& file);
// The same for a folder's list of names, so that a file just created in it stays.
// Where the system has no such step, true.
bool syncFolderToDisk(const QString& folder);

} // namespace kelvara
