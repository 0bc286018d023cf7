// The journal of readings: its CSV fields, its rows in a file a day, the channel of each
// value, and a journal that cannot be written, reported once.
#include "app/ReadingJournal.h"
#include "app/RecordedReadings.h"
#include "capture/DispatchReading.h"
#include "capture/InstrumentModels.h"
#include "capture/Reading.h"
#include "capture/ReadingCodes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelvara;

namespace {

const QByteArray kHeader = "\xEF\xBB\xBFReading,Time,Model,Colour,Outcome,Value 1,Value 2,Value "
                           "3,Value 4,Channels\r\n";
// The header of the files that earlier versions began.
const QByteArray kHeaderWithoutChannels =
    "\xEF\xBB\xBFReading,Time,Model,Colour,Outcome,Value 1,Value 2,Value 3,Value 4\r\n";

// 10:00:00.123 on a day in a zone one hour east of UTC.
QDateTime at(int day, int second = 0) {
    return QDateTime(QDate(2026, 12, day), QTime(10, 0, second, 123), Qt::OffsetFromUTC, 3600);
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

const JournalReading kReading{at(15),
                              QStringLiteral("X-Rite All"),
                              QStringLiteral("Cyan"),
                              {QStringLiteral("1.45"), QStringLiteral("-0.05")}};

} // namespace

class ReadingJournalTest : public QObject {
    Q_OBJECT
private slots:
    void fieldsAreQuotedAndNeverReadAsFormulas() {
        const struct {
            const char* text;
            const char* field;
        } cases[] = {
            {"", ""},
            {"1.45", "1.45"},
            {"-0.05", "-0.05"},
            {"+1,235", "\"+1,235\""},
            {"a,b", "\"a,b\""},
            {"say \"hi\"", "\"say \"\"hi\"\"\""},
            {"two\nlines", "\"two\nlines\""},
            {"cr\ronly", "\"cr\ronly\""},
            {"=1+2", "'=1+2"},
            {"+A1", "'+A1"},
            {"-cmd", "'-cmd"},
            {"@SUM(A1)", "'@SUM(A1)"},
            {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
            {"Colour \xC3\xA9", "Colour \xC3\xA9"},
        };
        for (const auto& c : cases)
            QCOMPARE(csvField(QString::fromUtf8(c.text)), QString::fromUtf8(c.field));
        QCOMPARE(csvRow({QStringLiteral("a"), QString(), QStringLiteral("b c")}),
                 QStringLiteral("a,,b c\r\n"));
    }

    // A reading's two rows, a restart that appends to the same day's file, and the next
    // day's own file with its own header.
    void rowsGoToTheFileOfTheirDay() {
        QTemporaryDir folder;
        QDateTime now = at(15, 1);
        const auto clock = [&now] { return now; };
        const QString first = folder.filePath(QStringLiteral("2026-12-15.csv"));
        const QByteArray received = "2026-12-15T10:00:00.123+01:00,2026-12-15T10:00:01.123+01:00,"
                                    "X-Rite All,Cyan,received,1.45,-0.05,,,\r\n";
        {
            ReadingJournal journal(folder.path(), clock);
            journal.recordReceived(kReading);
            QCOMPARE(contents(first), kHeader + received);
            now = at(15, 2);
            journal.recordOutcome(kReading, QStringLiteral("Cannot reach \"Calc\", 3"));
        }
        const QByteArray failed =
            "2026-12-15T10:00:00.123+01:00,2026-12-15T10:00:02.123+01:00,"
            "X-Rite All,Cyan,\"Cannot reach \"\"Calc\"\", 3\",1.45,-0.05,,,\r\n";
        QCOMPARE(contents(first), kHeader + received + failed);

        ReadingJournal restarted(folder.path(), clock);
        now = at(15, 3);
        restarted.recordOutcome(kReading, QStringLiteral("discarded"));
        QVERIFY(contents(first).endsWith(",discarded,1.45,-0.05,,,\r\n"));
        QCOMPARE(contents(first).count(kHeader), 1);

        now = at(16);
        restarted.recordReceived({at(16), QStringLiteral("TC-6DS"), QString(), {"2"}});
        QCOMPARE(contents(folder.filePath(QStringLiteral("2026-12-16.csv"))),
                 kHeader + "2026-12-16T10:00:00.123+01:00,2026-12-16T10:00:00.123+01:00,"
                           "TC-6DS,,received,2,,,,\r\n");
        QVERIFY(!restarted.takeFailureToReport());
    }

    // Each value's channel from the model's line, as the field table cuts it: Channels
    // names them in the order of the values, which keep their columns.
    void channelsNameEachValueInOrder_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("channels");
        const auto row = [](const char* name, int model, int colour, const QByteArray& line,
                            const QStringList& values, const char* channels) {
            QTest::newRow(name) << model << colour << line << values
                                << QString::fromLatin1(channels);
        };
        // The visual comes first in the line and goes into the last cell.
        row("X-Rite All", kXRiteAll, kColorDirect, "V0.04 C1.11 M2.22 Y3.33 ",
            {"1.11", "2.22", "3.33", "0.04"}, "C M Y V");
        row("X-Rite 3Color", kXRite3Color, kColorDirect, "C1.11 M2.22 Y3.33 ",
            {"1.11", "2.22", "3.33", ""}, "C M Y");
        row("X-Rite Single", kXRiteSingle, kColorDirect, "V1.45", {"1.45", "", "", ""}, "V");
        row("X-Rite 504 All", kXRite504All, kColorDirect, "V 0.04,C 1.11,M 2.22,Y 3.33",
            {"0.04", "1.11", "2.22", "3.33"}, "V C M Y");
        row("X-Rite 504 Single", kXRite504Single, kColorDirect, "V 1.45", {"1.45", "", "", ""},
            "V");
        // K stands first in the Macbeth lines, last in the cells.
        row("RD-1151PB C M Y K", kMacbethRd1151pb, kColorCmyk, "K 1.62 C1.45 M1.38 Y0.95",
            {"1.45", "1.38", "0.95", "1.62"}, "C M Y K");
        row("RD-1255 K", kMacbethRd1255, kColorK, "K 1.62 C 1.45 M 1.38 Y 0.95",
            {"1.62", "", "", ""}, "K");
        row("RD-1255 M", kMacbethRd1255, kColorM, "K 1.62 C 1.45 M 1.38 Y 0.95",
            {"1.38", "", "", ""}, "M");
        // One value that is no channel of several: the whole line, or a density.
        row("RD-1151PB Direct", kMacbethRd1151pb, kColorDirect, "K 1.62 C1.45 M1.38 Y0.95",
            {"K 1.62 C1.45 M1.38 Y0.95", "", "", ""}, "");
        row("RD-918", kMacbethRd918, kColorDirect, "D   1.45", {"1.45", "", "", ""}, "");
        // The TC-6DS sends its digits as bytes, lowest first; the log shows them as digits.
        row("TC-6DS Density", kTc6dsDensity, kColorDirect, "532100", {"1.235", "", "", ""}, "");
        row("RD-914", kMacbethRd914, kColorDirect, "D 1.45", {"D 1.45", "", "", ""}, "");
    }

    void channelsNameEachValueInOrder() {
        QFETCH(int, model);
        QFETCH(int, colour);
        QFETCH(QByteArray, line);
        QFETCH(QStringList, values);
        QFETCH(QString, channels);
        Reading reading;
        reading.modelIndex = model;
        reading.model = InstrumentModels()[static_cast<std::size_t>(model)].name;
        reading.colourIndex = colour;
        reading.colour = ColourName(colour);
        reading.line = line.toStdString();
        ReadingSteps steps(reading);
        DispatchReading(reading.line, model, colour, steps);

        QTemporaryDir folder;
        ReadingJournal journal(folder.path(), [] { return at(15); });
        journal.recordReceived(journalReading(reading));
        const QList<QByteArray> rows =
            contents(folder.filePath(QStringLiteral("2026-12-15.csv"))).split('\n');
        QCOMPARE(rows.size(), 3); // the header, the row, and the empty rest
        QVERIFY(rows[0].endsWith("Value 4,Channels\r"));
        const QStringList fields = QString::fromLatin1(rows[1].chopped(1)).split(u',');
        QCOMPARE(fields.mid(4),
                 QStringList{QStringLiteral("received")} + values + QStringList{channels});
    }

    // A day's file that an earlier version began keeps its header; the rows appended to
    // it have the channels in the tenth column.
    void aDayBegunByAnEarlierVersionTakesRowsWithChannels() {
        QTemporaryDir folder;
        const QString day = folder.filePath(QStringLiteral("2026-12-15.csv"));
        const QByteArray earlier = "2026-12-15T09:00:00.123+01:00,2026-12-15T09:00:00.123+01:00,"
                                   "X-Rite All,Direct,received,1.11,2.22,3.33,0.04\r\n";
        {
            QFile file(day);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kHeaderWithoutChannels + earlier);
        }
        ReadingJournal journal(folder.path(), [] { return at(15); });
        JournalReading reading = kReading;
        reading.values << QStringLiteral("3.33") << QStringLiteral("0.04");
        reading.channels = QStringList{"C", "M", "Y", "V"};
        journal.recordReceived(reading);
        QCOMPARE(contents(day), kHeaderWithoutChannels + earlier +
                                    "2026-12-15T10:00:00.123+01:00,2026-12-15T10:00:00.123+01:00,"
                                    "X-Rite All,Cyan,received,1.45,-0.05,3.33,0.04,C M Y V\r\n");
    }

    // No folder can be made where a file stands: the operator hears of it once, and again
    // only after the journal was written in between.
    void aJournalThatCannotBeWrittenIsReportedOnce() {
        QTemporaryDir parent;
        const QString folder = parent.filePath(QStringLiteral("journal"));
        const auto block = [&] { QVERIFY(QFile(folder).open(QIODevice::WriteOnly)); };
        block();
        ReadingJournal journal(folder, [] { return at(15); });
        journal.recordReceived(kReading);
        const auto message = journal.takeFailureToReport();
        QVERIFY(message);
        QVERIFY2(message->startsWith(QStringLiteral("The journal of readings cannot be written:")),
                 qPrintable(*message));
        QVERIFY2(message->contains(QStringLiteral("Readings still go to the spreadsheet.")),
                 qPrintable(*message));
        QVERIFY(!journal.takeFailureToReport());
        journal.recordOutcome(kReading, QStringLiteral("delivered"));
        QVERIFY(!journal.takeFailureToReport());

        QVERIFY(QFile::remove(folder));
        journal.recordReceived(kReading);
        QVERIFY(!journal.takeFailureToReport());
        QVERIFY(QDir(folder).removeRecursively());
        block();
        journal.recordReceived(kReading);
        QVERIFY(journal.takeFailureToReport());
    }

    // While the day's file cannot be written (here a folder stands in its place; on
    // Windows a spreadsheet that opened it locks it), its rows are kept; they go in, in
    // order, once it is free, by the next row or by a later try.
    void rowsThatCannotBeWrittenAreKeptAndWrittenLater() {
        QTemporaryDir folder;
        QDateTime now = at(15, 1);
        const QString day = folder.filePath(QStringLiteral("2026-12-15.csv"));
        QVERIFY(QDir().mkdir(day));
        ReadingJournal journal(folder.path(), [&now] { return now; });
        journal.recordReceived(kReading);
        now = at(15, 2);
        journal.recordOutcome(kReading, QStringLiteral("delivered"));
        QVERIFY(journal.hasKeptRows());
        QVERIFY(journal.takeFailureToReport());

        QVERIFY(QDir(day).removeRecursively());
        QVERIFY2(!journal.writeKeptRows(), "tried again within a second of the last try");
        now = at(15, 3);
        QVERIFY(journal.writeKeptRows());
        QVERIFY(!journal.hasKeptRows());
        const QList<QByteArray> rows = contents(day).split('\n');
        QCOMPARE(rows.size(), 4); // the header, two rows, and the empty rest
        QVERIFY(rows[1].contains(",received,"));
        QVERIFY(rows[2].contains(",delivered,"));
        QVERIFY(!journal.takeFailureToReport());
    }

    // A full disk takes the header but not the row: the failure names the system's reason.
    void aFullDiskIsReported() {
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("this system has no /dev/full");
        QTemporaryDir folder;
        QVERIFY(QFile::link(QStringLiteral("/dev/full"),
                            folder.filePath(QStringLiteral("2026-12-15.csv"))));
        ReadingJournal journal(folder.path(), [] { return at(15); });
        journal.recordReceived(kReading);
        const auto message = journal.takeFailureToReport();
        QVERIFY(message);
        QVERIFY2(message->contains(QStringLiteral("No space left on device")),
                 qPrintable(*message));
    }
};

QTEST_GUILESS_MAIN(ReadingJournalTest)
#include "ReadingJournalTest.moc"
