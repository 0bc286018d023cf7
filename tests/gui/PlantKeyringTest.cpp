// The broker's password in the system's keyring, with the real parts: the Secret Service
// of a gnome-keyring made for the run (secret-service-session), Debian's mosquitto asking
// for a login, and the real publisher. The plant dialog keeps a password in the keyring,
// where secret-tool finds it, and never in the settings or the log, and forgets it;
// publishing logs in with the keyring's password unless a password file is named; a
// reading taken while the keyring is asked reaches the broker, also across a Quit.
#include "KeyringEntry.h"
#include "LoggedMessages.h"
#include "MessageBoxRecorder.h"
#include "TestBroker.h"
#include "TestSubscriber.h"
#include "app/PlantDialog.h"
#include "app/PlantPublishing.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kelvara;

namespace {

const QString kUser = QStringLiteral("press");
const QString kRight = QStringLiteral("right pässword");
const char kRefused[] =
    "Plant: cannot connect: the broker refused the login: not authorised (check the user "
    "name and password)";

// Runs `use` on the plant dialog once it shows, then leaves it as `use` left it.
void withPlantDialog(PlantPublishing& plant, const std::function<void(QDialog&)>& use) {
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog && dialog->objectName() == QStringLiteral("PlantDialog"));
        shown = true;
        use(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    editPlantPublishing(&plant, nullptr);
    QVERIFY(shown);
}

template <typename Widget> Widget* field(QDialog& dialog, const char* name) {
    auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("the dialog has no %s", name);
    return widget;
}

// OK, and the dialog closed once the keyring has answered.
void confirm(QDialog& dialog) {
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 30000);
}

// Puts a password into the keyring as an administrator would, by the documented name.
bool keepWithSecretTool(const QString& account, const QString& password) {
    QProcess store;
    store.start(QStringLiteral("secret-tool"),
                {QStringLiteral("store"), QStringLiteral("--label=Kelvara"),
                 QStringLiteral("server"), QStringLiteral("Kelvara"), QStringLiteral("user"),
                 account, QStringLiteral("type"), QStringLiteral("plaintext")});
    store.write(password.toUtf8());
    store.closeWriteChannel();
    return store.waitForFinished(30000) && store.exitCode() == 0;
}

JournalReading reading(const std::string& id) {
    JournalReading taken;
    taken.completed = std::chrono::system_clock::now();
    taken.model = "Macbeth RD-918";
    taken.colour = "Direct";
    taken.values = {"1.45"};
    taken.id = id;
    return taken;
}

// What secret-tool finds under the documented name.
QString kept(const QString& account) {
    return test::keptPassword(account).value_or(QStringLiteral("(none kept)"));
}

bool holds(const std::vector<std::string>& payloads, const std::string& id) {
    for (const std::string& payload : payloads)
        if (payload.find(id) != std::string::npos)
            return true;
    return false;
}

} // namespace

class PlantKeyringTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Every state change too, as --verbose logs it: none may show the password.
        QLoggingCategory::setFilterRules(QStringLiteral("kelvara.*=true"));
    }
    void init() {
        boxes_ = std::make_unique<test::MessageBoxRecorder>();
        folder_ = std::make_unique<QTemporaryDir>();
        settings_ = std::make_unique<QSettings>(folder_->filePath(QStringLiteral("k.conf")),
                                                QSettings::IniFormat);
        broker_ = std::make_unique<TestBroker>(
            folder_->filePath(QStringLiteral("broker")).toStdString(),
            std::map<std::string, std::string>{{kUser.toStdString(), kRight.toStdString()},
                                               {"plant", "collect"}});
        std::string error;
        QVERIFY2(broker_->start(error), error.c_str());
        subscriber_ = std::make_unique<TestSubscriber>(broker_->port(), "plant", "collect");
        QTRY_VERIFY_WITH_TIMEOUT(subscriber_->subscribed(), 10000);
        plant_ = makePlant();
    }
    void cleanup() {
        plant_.reset();
        subscriber_.reset();
        broker_.reset();
        settings_.reset();
        folder_.reset();
        boxes_.reset();
    }

    // A password typed in the dialog is kept in the keyring under the user and the broker,
    // where secret-tool finds it; the settings and the log never hold it. Publishing logs
    // in with it. The dialog then shows that one is kept without showing it, and forgets
    // it when asked: publishing goes on without one, which the broker refuses.
    void theDialogKeepsThePasswordInTheKeyringOnlyAndForgetsIt() {
        test::LoggedMessages logged;
        plant_->start({}, false);
        withPlantDialog(*plant_, [&](QDialog& dialog) {
            auto* password = field<QLineEdit>(dialog, "Password");
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            QVERIFY(!field<QCheckBox>(dialog, "ForgetPassword")->isVisible());
            field<QLineEdit>(dialog, "Broker")->setText(broker());
            field<QLineEdit>(dialog, "Station")->setText(QStringLiteral("press-k"));
            field<QLineEdit>(dialog, "User")->setText(kUser);
            password->setText(kRight);
            confirm(dialog);
        });
        QCOMPARE(boxes_->boxes.size(), 0);
        QCOMPARE(kept(account()), kRight);
        QTRY_COMPARE_WITH_TIMEOUT(plant_->stateText(), QStringLiteral("Plant: connected"), 30000);
        settings_->sync();
        const QByteArray saved = savedSettings();
        QVERIFY2(saved.contains("user=press"), saved.constData());
        QVERIFY2(!saved.contains(kRight.toUtf8()) && !saved.contains("right p"), saved.constData());

        withPlantDialog(*plant_, [&](QDialog& dialog) {
            auto* password = field<QLineEdit>(dialog, "Password");
            auto* forget = field<QCheckBox>(dialog, "ForgetPassword");
            QTRY_COMPARE_WITH_TIMEOUT(password->placeholderText(),
                                      QStringLiteral("kept in the system's keyring"), 30000);
            QCOMPARE(password->text(), QString());
            QVERIFY(forget->isVisible());
            forget->setChecked(true);
            QVERIFY(!password->isEnabled());
            confirm(dialog);
        });
        QCOMPARE(kept(account()), QStringLiteral("(none kept)"));
        QTRY_VERIFY_WITH_TIMEOUT(plant_->stateText().startsWith(QLatin1String(kRefused)), 30000);

        withPlantDialog(*plant_, [&](QDialog& dialog) {
            auto* password = field<QLineEdit>(dialog, "Password");
            QTRY_COMPARE_WITH_TIMEOUT(password->placeholderText(), QStringLiteral("none kept"),
                                      30000);
            QVERIFY(!field<QCheckBox>(dialog, "ForgetPassword")->isVisible());
        });
        QCOMPARE(logged.containing(QStringLiteral("right p")), QStringList());
        QVERIFY(!logged.containing(QStringLiteral("Plant: connected")).isEmpty());
    }

    // The dialog keeps a password for a user of a broker only: without a user it says so
    // and stays open, and nothing is kept.
    void aPasswordWithoutAUserIsRefusedInTheDialog() {
        plant_->start({}, false);
        withPlantDialog(*plant_, [&](QDialog& dialog) {
            field<QLineEdit>(dialog, "Broker")->setText(broker());
            field<QLineEdit>(dialog, "Password")->setText(kRight);
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("PlantError"))->text(),
                     QStringLiteral("a password is kept for a user of a broker: name both"));
            QCOMPARE(dialog.focusWidget(), field<QLineEdit>(dialog, "User"));
        });
        QCOMPARE(boxes_->boxes.size(), 0);
    }

    // Which password publishing logs in with: the password file's when one is named,
    // whatever the keyring keeps; the keyring's otherwise; none when neither has one. A
    // reading given at once, while the keyring is still asked, reaches the broker.
    void publishingLogsInWithThePasswordOfItsChoice_data() {
        QTest::addColumn<QString>("kept"); // null: none kept
        QTest::addColumn<QString>("file"); // null: no password file
        QTest::addColumn<bool>("connects");
        QTest::newRow("the keyring's") << kRight << QString() << true;
        QTest::newRow("the file's, over a wrong one kept") << "wrong" << kRight << true;
        QTest::newRow("a wrong file's, over the right one kept") << kRight << "wrong" << false;
        QTest::newRow("none kept") << QString() << QString() << false;
    }
    void publishingLogsInWithThePasswordOfItsChoice() {
        QFETCH(QString, kept);
        QFETCH(QString, file);
        QFETCH(bool, connects);
        if (!kept.isNull())
            QVERIFY(keepWithSecretTool(account(), kept));
        PlantOptions options = brokerOptions();
        if (!file.isNull()) {
            options.passwordFile = folder_->filePath(QStringLiteral("password"));
            QFile written(*options.passwordFile);
            QVERIFY(written.open(QIODevice::WriteOnly));
            written.write(file.toUtf8() + "\n");
        }
        plant_->start(options, false);
        plant_->readingReceived(reading("0190a1b2-0000-7000-8000-00000000000a"));
        if (connects) {
            QTRY_COMPARE_WITH_TIMEOUT(plant_->stateText(), QStringLiteral("Plant: connected"),
                                      30000);
            QTRY_VERIFY_WITH_TIMEOUT(holds(subscriber_->on("kelvara/press-k/readings"),
                                           "0190a1b2-0000-7000-8000-00000000000a"),
                                     30000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(plant_->stateText().startsWith(QLatin1String(kRefused)),
                                     30000);
        }
    }

    // Quit while the keyring is still asked: the reading given meanwhile is kept on the
    // disk, and the next start publishes it.
    void aReadingTakenWhileTheKeyringIsAskedOutlivesAQuit() {
        QVERIFY(keepWithSecretTool(account(), kRight));
        plant_->start(brokerOptions(), false);
        QCOMPARE(plant_->stateText(),
                 QStringLiteral("Plant: asking the system's keyring for the password"));
        plant_->readingReceived(reading("0190a1b2-0000-7000-8000-00000000000b"));
        plant_.reset();

        plant_ = makePlant();
        plant_->start({}, false);
        QTRY_VERIFY_WITH_TIMEOUT(holds(subscriber_->on("kelvara/press-k/readings"),
                                       "0190a1b2-0000-7000-8000-00000000000b"),
                                 30000);
    }

private:
    std::unique_ptr<PlantPublishing> makePlant() {
        return std::make_unique<PlantPublishing>(*settings_, folder_->path());
    }
    QString broker() const { return QStringLiteral("mqtt://127.0.0.1:%1").arg(broker_->port()); }
    QString account() const {
        return QStringLiteral("%1@127.0.0.1:%2").arg(kUser).arg(broker_->port());
    }
    PlantOptions brokerOptions() const {
        PlantOptions options;
        options.broker = broker();
        options.station = QStringLiteral("press-k");
        options.user = kUser;
        return options;
    }
    QByteArray savedSettings() const {
        QFile file(settings_->fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }

    std::unique_ptr<test::MessageBoxRecorder> boxes_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<TestBroker> broker_;
    std::unique_ptr<TestSubscriber> subscriber_;
    std::unique_ptr<PlantPublishing> plant_;
};

QTEST_MAIN(PlantKeyringTest)
#include "PlantKeyringTest.moc"
