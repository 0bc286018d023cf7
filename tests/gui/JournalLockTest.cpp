// The journal beside a spreadsheet that has opened the day's file: Excel opens a CSV file
// so that other programs may read it but not write it. No row may be lost meanwhile.
#include "app/ReadingJournal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <windows.h>

using namespace kelvara;

class JournalLockTest : public QObject {
    Q_OBJECT
private slots:
    void rowsWaitWhileAnotherProgramHoldsTheFileAndAreWrittenAfter() {
        QTemporaryDir folder;
        QDateTime now(QDate(2026, 12, 15), QTime(10, 0), Qt::OffsetFromUTC, 3600);
        const QString day = folder.filePath(QStringLiteral("2026-12-15.csv"));
        const JournalReading reading{
            now, QStringLiteral("X-Rite All"), QString(), {QStringLiteral("1.45")}};
        ReadingJournal journal(folder.path(), [&now] { return now; });
        journal.recordReceived(reading);

        const HANDLE held =
            ::CreateFileW(reinterpret_cast<const wchar_t*>(day.utf16()), GENERIC_READ,
                          FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        journal.recordOutcome(reading, QStringLiteral("delivered"));
        journal.recordReceived(reading);
        QVERIFY(journal.hasKeptRows());
        const auto message = journal.takeFailureToReport();
        QVERIFY(message);
        QVERIFY2(message->contains(QStringLiteral("writes them once it can")),
                 qPrintable(*message));
        ::CloseHandle(held);

        now = now.addSecs(2);
        QVERIFY(journal.writeKeptRows());
        QFile file(day);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = file.readAll().split('\n');
        QCOMPARE(rows.size(), 5); // the header, three rows, the empty rest
        QVERIFY(rows[1].contains(",received,"));
        QVERIFY(rows[2].contains(",delivered,"));
        QVERIFY(rows[3].contains(",received,"));
    }
};

QTEST_GUILESS_MAIN(JournalLockTest)
#include "JournalLockTest.moc"
