// A system's keyring that cannot be used, as the session this runs in has it
// (secret-service-session --none: no Secret Service answers; --locked: the keyring is
// locked and no prompt can unlock it). Publishing says why in its state and tells it once
// in the log, and keeps its readings; the dialog says in a box that the password was not
// saved and why, and stays open; nothing crashes. The causes the keyring gives in that
// session are named by the environment: KELVARA_TEST_READ_CAUSE, KELVARA_TEST_STORE_CAUSE.
#include "LoggedMessages.h"
#include "MessageBoxRecorder.h"
#include "app/PlantDialog.h"
#include "app/PlantPublishing.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace kelvara;

namespace {

QString cause(const char* name) {
    return qEnvironmentVariable(name, QStringLiteral("(%1 is not set)").arg(name));
}

// Counts how often a widget's tooltip is set: each time publishing shows its state.
class ToolTipsSet : public QObject {
public:
    explicit ToolTipsSet(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ToolTipChange)
            ++count;
        return false;
    }
};

class NoPublisher : public PlantPublisher {
public:
    void readingReceived(const PlantReading&) override {}
    void readingEnded(const PlantOutcome&) override {}
    PlantLinkState state() const override { return {}; }
};

} // namespace

class KeyringUnreachableTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        boxes_ = std::make_unique<test::MessageBoxRecorder>();
        folder_ = std::make_unique<QTemporaryDir>();
        settings_ = std::make_unique<QSettings>(folder_->filePath(QStringLiteral("k.conf")),
                                                QSettings::IniFormat);
        connections_.clear();
        // What publishing is given is recorded: no broker is reached here.
        plant_ = std::make_unique<PlantPublishing>(*settings_, folder_->path(),
                                                   [this](const PlantConnection& connection) {
                                                       connections_.push_back(connection);
                                                       return std::make_unique<NoPublisher>();
                                                   });
    }
    void cleanup() {
        plant_.reset();
        settings_.reset();
        folder_.reset();
        boxes_.reset();
    }

    // The state says why, and the log tells it once, however often the state is shown;
    // the readings meanwhile are kept by a publisher that never connects.
    void publishingSaysTheKeyringCannotBeRead() {
        test::LoggedMessages logged;
        QToolButton picture;
        ToolTipsSet shown(picture);
        plant_->showStateOn(&picture);
        PlantOptions options;
        options.broker = QStringLiteral("mqtt://broker.plant:1883");
        options.user = QStringLiteral("press");
        plant_->start(options, false);
        const QString why = QStringLiteral("the system's keyring cannot be read: ") +
                            cause("KELVARA_TEST_READ_CAUSE");
        QTRY_COMPARE_WITH_TIMEOUT(plant_->stateText(),
                                  QStringLiteral("Plant: cannot publish: ") + why, 30000);
        QCOMPARE(picture.toolTip(), plant_->stateText());
        const int before = shown.count;
        QTRY_VERIFY_WITH_TIMEOUT(shown.count >= before + 3, 10000);
        QCOMPARE(logged.containing(QStringLiteral("Plant publishing cannot start")),
                 QStringList(QStringLiteral("kelvara.plant: Plant publishing cannot start: %1. "
                                            "Readings are kept until it can be read.")
                                 .arg(why)));
        QCOMPARE(connections_.size(), size_t(1));
        QVERIFY(!connections_[0].connects);
        QVERIFY(plant_->keyringUnread());
    }

    // A password the keyring does not take is said in a box, with the keyring's reason;
    // the dialog stays open with the password as typed, and closes once it is cleared.
    void theDialogSaysThePasswordWasNotSaved() {
        plant_->start({}, false);
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shown = true;
            auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("Password"));
            QVERIFY(password);
            QTRY_COMPARE_WITH_TIMEOUT(password->placeholderText(),
                                      QStringLiteral("a password needs a user and a broker"),
                                      30000);
            dialog->findChild<QLineEdit*>(QStringLiteral("Broker"))
                ->setText(QStringLiteral("mqtt://broker.plant:1883"));
            auto* user = dialog->findChild<QLineEdit*>(QStringLiteral("User"));
            user->setText(QStringLiteral("press"));
            emit user->editingFinished();
            QTRY_COMPARE_WITH_TIMEOUT(password->placeholderText(),
                                      QStringLiteral("the system's keyring cannot be read"), 30000);
            QVERIFY2(password->toolTip().endsWith(cause("KELVARA_TEST_READ_CAUSE")),
                     qPrintable(password->toolTip()));
            password->setText(QStringLiteral("s3cret"));
            auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            ok->click();
            QTRY_COMPARE_WITH_TIMEOUT(boxes_->boxes.size(), 1, 30000);
            QCOMPARE(boxes_->boxes[0].icon, QMessageBox::Warning);
            QCOMPARE(boxes_->boxes[0].text,
                     QStringLiteral("The password was not saved: the system's keyring refused "
                                    "it: %1.")
                         .arg(cause("KELVARA_TEST_STORE_CAUSE")));
            QVERIFY(dialog->isVisible());
            QVERIFY(ok->isEnabled());
            QCOMPARE(password->text(), QStringLiteral("s3cret"));
            password->clear();
            ok->click();
            QVERIFY(!dialog->isVisible());
        });
        editPlantPublishing(plant_.get(), nullptr);
        QVERIFY(shown);
        QCOMPARE(plant_->choice().user, QStringLiteral("press"));
        QCOMPARE(boxes_->boxes.size(), 1);
    }

private:
    std::unique_ptr<test::MessageBoxRecorder> boxes_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QSettings> settings_;
    std::vector<PlantConnection> connections_;
    std::unique_ptr<PlantPublishing> plant_;
};

QTEST_MAIN(KeyringUnreachableTest)
#include "KeyringUnreachableTest.moc"
