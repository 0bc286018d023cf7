#include "app/ProgramLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace kelvara {

bool takeProgramLock(QLockFile& lock) {
    QDir().mkpath(QFileInfo(lock.fileName()).path());
    lock.setStaleLockTime(0); // stale only once its owner is gone
    return lock.tryLock(0) || lock.error() != QLockFile::LockFailedError;
}

} // namespace kelvara
