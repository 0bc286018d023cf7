/*
 * Asks the secret-tool program for an account's password and turns its exit status and output into
 * a password, nothing, or a failure text.
 */
#include "KeyringEntry.h"

#include <QProcess>

namespace kelvara::test {

std::optional<QString> keptPassword(const QString& account) {
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"),
                 {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("Kelvara"),
                  QStringLiteral("user"), account});
    // A program that cannot be started also ends up here, since the wait then fails too.
    if (!lookup.waitForFinished(30000))
        return QStringLiteral("secret-tool did not end: %1").arg(lookup.errorString());
    const QString error = QString::fromUtf8(lookup.readAllStandardError()).trimmed();
    // It ends with status 1 and says nothing when nothing matches.
    if (lookup.exitCode() == 1 && error.isEmpty())
        return std::nullopt;
    if (lookup.exitCode() != 0)
        return QStringLiteral("secret-tool failed: %1").arg(error);
    // Not trimmed, so stray white space shows in a comparison.
    return QString::fromUtf8(lookup.readAllStandardOutput());
}

} // namespace kelvara::test
