#include "app/DurableFile.h"

#include <QFile>

#include <io.h>

namespace kelvara {

// _commit is FlushFileBuffers on the file's handle.
bool syncFileToDisk(QFile& file) {
    return file.flush() && ::_commit(file.handle()) == 0;
}

// NTFS keeps a new file's name with the file's own metadata.
bool syncFolderToDisk(const QString&) {
    return true;
}

} // namespace kelvara
