#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace kelvara::test {

// The rows of the one journal file in `folder`, each as its outcome followed by its
// values (the value columns up to the last one filled; not the channels); fields hold no
// comma or quote in these tests.
inline QStringList journalRows(const QTemporaryDir& folder) {
    const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.csv")});
    if (files.size() != 1)
        return {QStringLiteral("files: %1").arg(files.join(u' '))};
    QFile file(folder.filePath(files.front()));
    if (!file.open(QIODevice::ReadOnly))
        return {file.errorString()};
    QStringList rows = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    rows.removeFirst(); // the header
    rows.removeAll(QString());
    for (QString& row : rows) {
        QStringList fields = row.split(u',').mid(4, 5); // Outcome, Value 1 to Value 4
        while (fields.size() > 1 && fields.back().isEmpty())
            fields.removeLast();
        row = fields.join(u',');
    }
    return rows;
}

} // namespace kelvara::test
