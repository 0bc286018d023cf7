// The exception display and the road from the receive thread to the main thread.
#include "app/ExceptionDisplay.h"
#include "MessageBoxRecorder.h"
#include "app/Application.h"
#include "app/QtMainThreadHost.h"
#include "common/Exception.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <stdexcept>

using namespace kelvara;
using kelvara::test::MessageBoxRecorder;

namespace {

// A widget whose key handling fails, as an event handler without its own guard would.
class FailingWidget : public QWidget {
protected:
    void keyPressEvent(QKeyEvent*) override { throw Exception("Key not handled"); }
};

} // namespace

class ExceptionDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void fullStopRule_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("empty") << QByteArray("") << QByteArray("");
        QTest::newRow("letter") << QByteArray("abc") << QByteArray("abc.");
        QTest::newRow("full stop") << QByteArray("abc.") << QByteArray("abc.");
        QTest::newRow("'!' sorts before '.'") << QByteArray("abc!") << QByteArray("abc!");
        QTest::newRow("digit") << QByteArray("Error 5") << QByteArray("Error 5.");
        QTest::newRow("'/' sorts after '.'") << QByteArray("a/") << QByteArray("a/.");
        QTest::newRow("'-' sorts before '.'") << QByteArray("a-") << QByteArray("a-");
        QTest::newRow("byte above 127") << QByteArray("caf\xe9") << QByteArray("caf\xe9.");
        QTest::newRow("conversion error") << QByteArray("'' is not a valid integer value")
                                          << QByteArray("'' is not a valid integer value.");
    }
    void fullStopRule() {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, shown);
        QCOMPARE(QByteArray::fromStdString(exceptionText(message.toStdString())), shown);
    }

    void guardedHandlerShowsTheFailureAndKeepsItsState() {
        MessageBoxRecorder recorder;
        int reached = 0;
        auto handler = guarded([&reached] {
            reached = 1;
            throw EConvertError("'' is not a valid integer value");
        });
        handler();
        QCOMPARE(reached, 1);
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes[0].caption, QStringLiteral("Kelvara.exe"));
        QCOMPARE(recorder.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(recorder.boxes[0].text, QStringLiteral("'' is not a valid integer value."));
    }

    void applicationShowsWhatEscapesAnEventHandler() {
        MessageBoxRecorder recorder;
        FailingWidget widget;
        QTest::keyClick(&widget, Qt::Key_A);
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes[0].text, QStringLiteral("Key not handled."));
        QCOMPARE(recorder.boxes[0].caption, QStringLiteral("Kelvara.exe"));
    }

    void synchronizeRunsOnTheMainThreadAndWaits() {
        QtMainThreadHost host;
        QThread* ranOn = nullptr;
        std::atomic<bool> returned{false};
        std::unique_ptr<QThread> receiver(QThread::create([&] {
            host.synchronize([&] { ranOn = QThread::currentThread(); });
            returned = true;
        }));
        receiver->start();
        QTRY_VERIFY_WITH_TIMEOUT(returned, 10000);
        receiver->wait();
        QCOMPARE(ranOn, QThread::currentThread());
    }

    void synchronizeRaisesTheFailureOnTheWaitingThread() {
        QtMainThreadHost host;
        std::string caught;
        std::atomic<bool> returned{false};
        std::unique_ptr<QThread> receiver(QThread::create([&] {
            try {
                host.synchronize([] { throw Exception("Handler failed"); });
            } catch (const Exception& e) {
                caught = e.what();
            }
            returned = true;
        }));
        receiver->start();
        QTRY_VERIFY_WITH_TIMEOUT(returned, 10000);
        receiver->wait();
        QCOMPARE(caught, std::string("Handler failed"));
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
        QCoreApplication::processEvents();
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes[0].text, QStringLiteral("Read Error: 5."));
        QCOMPARE(recorder.boxes[0].icon, QMessageBox::Critical);
    }

    void informationBoxKeepsItsCaptionAndText() {
        MessageBoxRecorder recorder;
        QtMainThreadHost host;
        host.showInformation("GetLastError", "Input/output error");
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes[0].icon, QMessageBox::Information);
        QCOMPARE(recorder.boxes[0].caption, QStringLiteral("GetLastError"));
        QCOMPARE(recorder.boxes[0].text, QStringLiteral("Input/output error"));
    }
};

int main(int argc, char** argv) {
    KelvaraApplication application(argc, argv);
    ExceptionDisplayTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ExceptionDisplayTest.moc"
