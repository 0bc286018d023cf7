// The exception display and the road from the receive thread to the main thread.
#include "app/ExceptionDisplay.h"
#include "MessageBoxRecorder.h"
#include "app/Application.h"
#include "app/QtMainThreadHost.h"
#include "common/Exception.h"

#include <QThread>
#include <QtTest>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace kelvara;
using kelvara::test::MessageBoxRecorder;

namespace {

// A widget whose key handling fails, as an event handler without its own guard would.
class FailingWidget : public QWidget {
protected:
    // Nothing here catches the exception, so it leaves the handler and reaches whatever dispatched
    // the event.
    void keyPressEvent(QKeyEvent*) override { throw Exception("Key not handled"); }
};

} // namespace

// A MessageBoxRecorder is set up before anything can fail, so that boxes are collected for
// inspection instead of waiting for an operator. The tests that use a second thread also rely on
// the main thread handling no events until they ask for it.
class ExceptionDisplayTest : public QObject {
    Q_OBJECT
private slots:
    // The rows pin down the rule at its edges: a full stop is added when the last byte sorts after
    // '.' (0x2E). So '/' (0x2F) gets one, while '-' (0x2D) and '.' itself do not.
    void fullStopRule_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("shown");
        // With no last byte to look at, an empty message stays empty.
        QTest::newRow("empty") << QByteArray("") << QByteArray("");
        QTest::newRow("letter") << QByteArray("abc") << QByteArray("abc.");
        QTest::newRow("full stop") << QByteArray("abc.") << QByteArray("abc.");
        QTest::newRow("'!' sorts before '.'") << QByteArray("abc!") << QByteArray("abc!");
        QTest::newRow("digit") << QByteArray("Error 5") << QByteArray("Error 5.");
        QTest::newRow("'/' sorts after '.'") << QByteArray("a/") << QByteArray("a/.");
        QTest::newRow("'-' sorts before '.'") << QByteArray("a-") << QByteArray("a-");
        // 0xE9 must count as 233. Read as a signed char it would be -23, sort before '.' and get
        // no full stop.
        QTest::newRow("byte above 127") << QByteArray("caf\xe9") << QByteArray("caf\xe9.");
        QTest::newRow("conversion error") << QByteArray("'' is not a valid integer value")
                                          << QByteArray("'' is not a valid integer value.");
    }
    void fullStopRule() {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, shown);
        // Compared as bytes, so the row with 0xE9 is not altered by a text decoding.
        QCOMPARE(QByteArray::fromStdString(exceptionText(message.toStdString())), shown);
    }

    void guardedHandlerShowsTheFailureAndKeepsItsState() {
        MessageBoxRecorder recorder;
        int reached = 0;
        // The wrapper must swallow the exception: if it got out of handler(), the test itself
        // would fail.
        auto handler = guarded([&reached] {
            reached = 1;
            throw EConvertError("'' is not a valid integer value");
        });
        handler();
        // What the handler did before it threw is not undone.
        QCOMPARE(reached, 1);
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes[0].caption, QStringLiteral("Kelvara.exe"));
        QCOMPARE(recorder.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(recorder.boxes[0].text, QStringLiteral("'' is not a valid integer value."));
    }

    void applicationShowsWhatEscapesAnEventHandler() {
        MessageBoxRecorder recorder;
        FailingWidget widget;
        // A key click is a press and a release, but only the press throws, hence a single box.
        QTest::keyClick(&widget, Qt::Key_A);
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes[0].text, QStringLiteral("Key not handled."));
        QCOMPARE(recorder.boxes[0].caption, QStringLiteral("Kelvara.exe"));
    }

    // Work posted from another thread runs on the main thread, in order, once it handles
    // its events; the poster does not wait; work still queued when the host goes never runs.
    void postedWorkRunsOnTheMainThreadInOrder() {
        std::vector<QThread*> ranOn;
        std::vector<int> order;
        // Held by pointer so that the host can be destroyed in the middle of the test, with work
        // still queued.
        auto host = std::make_unique<QtMainThreadHost>();
        std::unique_ptr<QThread> poster(QThread::create([&] {
            for (int i = 0; i < 3; ++i)
                host->post([&, i] {
                    // Both vectors go without a lock, because the posted work runs on the main
                    // thread, which is also the one that reads them.
                    ranOn.push_back(QThread::currentThread());
                    order.push_back(i);
                });
        }));
        poster->start();
        poster->wait(); // returns although the main thread has not handled events
        // Still empty, so post() only queued the work and did not run it on the posting thread.
        QVERIFY(order.empty());
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), std::size_t(3), 10000);
        QCOMPARE(order, (std::vector<int>{0, 1, 2}));
        for (QThread* thread : ranOn)
            QCOMPARE(thread, QThread::currentThread());

        bool ranLate = false;
        host->post([&] { ranLate = true; });
        host.reset();
        // Gives a leftover call its chance to run; without this round of events the check below
        // would prove nothing.
        QCoreApplication::processEvents();
        QVERIFY(!ranLate);
    }

    void receiveFailureIsShownOnceOnTheMainThread() {
        MessageBoxRecorder recorder;
        QtMainThreadHost host;
        std::unique_ptr<QThread> receiver(
            QThread::create([&] { host.reportReceiveFailure("Read Error: 5"); }));
        receiver->start();
        receiver->wait(); // returns although the main thread has not handled events
        QVERIFY(recorder.boxes.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(recorder.boxes.size(), 1, 10000);
        // One more round of events, to catch a second box for the same failure.
        QCoreApplication::processEvents();
        QCOMPARE(recorder.boxes.size(), 1);
        // The message ends in '5', which sorts after '.', so the full stop rule applies here too.
        QCOMPARE(recorder.boxes[0].text, QStringLiteral("Read Error: 5."));
        QCOMPARE(recorder.boxes[0].icon, QMessageBox::Critical);
    }

    void informationBoxKeepsItsCaptionAndText() {
        MessageBoxRecorder recorder;
        QtMainThreadHost host;
        // Called on the main thread, so the box is there on return. The text is shown as given,
        // with no full stop added.
        host.showInformation("GetLastError", "Input/output error");
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes[0].icon, QMessageBox::Information);
        QCOMPARE(recorder.boxes[0].caption, QStringLiteral("GetLastError"));
        QCOMPARE(recorder.boxes[0].text, QStringLiteral("Input/output error"));
    }
};

// Written out instead of QTEST_MAIN, because the test of an escaping exception needs
// KelvaraApplication, not a plain QApplication. The application must exist before any widget or
// box. qExec returns 0 when all tests pass, which becomes the exit code.
int main(int argc, char** argv) {
    KelvaraApplication application(argc, argv);
    ExceptionDisplayTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ExceptionDisplayTest.moc"
