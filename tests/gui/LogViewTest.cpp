// Memo1, the view of the log: what the log's bytes look like, and that the newest text
// stays in view.
#include "app/LogView.h"
#include "ShownWindow.h"
#include "capture/ReceivedLog.h"

#include <QTextBlock>
#include <QtTest>

using namespace kelvara;

class LogViewTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs raw bytes with the text shown for them: CR LF becomes one line break, other
    // control bytes become their visible symbols.
    void onlyCrLfBreaksALine_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CR LF") << QByteArray("a\r\nb") << QStringLiteral("a\nb");
        QTest::newRow("lone CR") << QByteArray("a\rb") << QStringLiteral("a\u240db");
        QTest::newRow("lone LF") << QByteArray("a\nb") << QStringLiteral("a\u240ab");
        QTest::newRow("LF CR") << QByteArray("a\n\rb") << QStringLiteral("a\u240a\u240db");
        // Only the CR directly before the LF belongs to the break; the first one stands alone and
        // gets its symbol.
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QStringLiteral("a\u240d\nb");
        QTest::newRow("CR at the end") << QByteArray("a\r") << QStringLiteral("a\u240d");
        // The length is given because the literal would otherwise be taken to end at its zero
        // byte.
        QTest::newRow("zero byte") << QByteArray("a\0b", 3) << QStringLiteral("a\u2400b");
        QTest::newRow("tab and escape") << QByteArray("\t\x1b") << QStringLiteral("\u2409\u241b");
        QTest::newRow("delete") << QByteArray("\x7f") << QStringLiteral("\u2421");
        QTest::newRow("Latin-1") << QByteArray("\xe9\xb0\x80")
                                 << QString::fromLatin1("\xe9\xb0\x80");
    }
    void onlyCrLfBreaksALine() {
        QFETCH(QByteArray, bytes);
        QTEST(LogView::displayText(bytes.toStdString()), "shown");
    }

    void newestTextIsInView() {
        LogView view;
        // Far too low for 50 lines, so the view has to scroll for the end to be seen.
        view.resize(200, 60);
        QVERIFY(test::showExposed(view));
        ReceivedLog log;
        for (int i = 0; i < 50; ++i)
            log.AddLine("line " + std::to_string(i) + " " + std::string(60, 'x'));
        // Without a line end, so the last block holds this text and is not empty.
        log.Append("newest");
        view.showLog(log);
        QCOMPARE(view.document()->lastBlock().text(), QStringLiteral("newest"));
        QVERIFY(view.viewport()->rect().contains(view.cursorRect()));
        // The document counts one closing separator as a character, so the last cursor position is
        // one less than the count.
        QCOMPARE(view.textCursor().position(), view.document()->characterCount() - 1);
    }

    void showsEachChangeOfTheLog() {
        LogView view;
        ReceivedLog log("first\r\n");
        view.showLog(log);
        QCOMPARE(view.toPlainText(), QStringLiteral("first\n"));
        // The second showLog must drop "first" as well as add the new line.
        log.Clear();
        log.AddLine("Resetting...");
        view.showLog(log);
        QCOMPARE(view.toPlainText(), QStringLiteral("Resetting...\n"));
    }
};

QTEST_MAIN(LogViewTest)
#include "LogViewTest.moc"
