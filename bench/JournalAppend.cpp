// What the journal of readings costs: each row is written, flushed and synced to the disk
// before a reading moves on. Appends a reading's two rows (received, delivered) a
// thousand times into a folder on the disk named on the command line (not a RAM disk:
// the sync is the cost) and prints the time per row: median, 95th percentile, longest.
#include "journal/ReadingJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QString parent = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir folder(parent + QStringLiteral("/journal-bench-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "bench_journal_append: cannot make a folder in %s\n", argv[1]);
        return 1;
    }
    kelvara::ReadingJournal journal(folder.path().toStdString());
    const kelvara::JournalReading reading{
        std::chrono::system_clock::now(), "X-Rite All", "", {"1.45", "0.98", "1.12", "1.60"}};
    constexpr int kReadings = 1000;
    std::vector<double> rowMs;
    QElapsedTimer total, row;
    total.start();
    for (int i = 0; i < kReadings; ++i) {
        row.start();
        journal.recordReceived(reading);
        rowMs.push_back(row.nsecsElapsed() / 1e6);
        row.start();
        journal.recordOutcome(reading, "delivered");
        rowMs.push_back(row.nsecsElapsed() / 1e6);
    }
    const double seconds = total.nsecsElapsed() / 1e9;
    if (journal.takeFailureToReport()) {
        std::fprintf(stderr, "bench_journal_append: the journal could not be written\n");
        return 1;
    }
    std::sort(rowMs.begin(), rowMs.end());
    const auto at = [&](double share) {
        return rowMs[static_cast<size_t>(share * (rowMs.size() - 1))];
    };
    std::printf("journal row, synced | %zu rows in %.2f s | p50 %.2f ms | p95 %.2f ms | "
                "max %.2f ms per row\n",
                rowMs.size(), seconds, at(0.5), at(0.95), rowMs.back());
    return 0;
}
