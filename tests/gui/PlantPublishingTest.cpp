// Plant publishing from the window: each journalled reading and its outcome go to the
// publisher with the journal's Reading as their id; the choice comes from the settings
// and the command line (and is saved, but never the password); the link's state shows in
// the picture's tooltip; the picture's menu edits the choice. Through the real serial
// component on a pseudo-terminal, with a recording publisher in place of the broker
// (the broker itself is in tests/plant).
#include "app/PlantPublishing.h"
#include "InstrumentLine.h"
#include "MessageBoxRecorder.h"
#include "RecordedForm.h"
#include "capture/InstrumentModels.h"
#include "journal/ReadingJournal.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <mutex>
#include <thread>

using namespace kelvara;
using kelvara::test::InstrumentLine;

namespace {

// Holds what the publishers were told, outside the publishers themselves, so a test can still read
// it after PlantPublishing has replaced or destroyed one. The factory adds one connection for each
// publisher made, so connections.at(0) belongs to the first publisher since init().
struct Published {
    std::vector<PlantConnection> connections;
    std::vector<PlantReading> readings;
    std::vector<PlantOutcome> outcomes;
    // The one input among the records: a test sets it to play the broker link, and the publisher
    // gives it back when asked.
    PlantLinkState state;
};

// Keeps only a reference, so the log must outlive the publisher. state() reads the log at each
// call, so a state that a test sets later is seen at the next question without making a new
// publisher.
class RecordingPublisher : public PlantPublisher {
public:
    explicit RecordingPublisher(Published& log) : log_(log) {}
    void readingReceived(const PlantReading& reading) override { log_.readings.push_back(reading); }
    void readingEnded(const PlantOutcome& outcome) override { log_.outcomes.push_back(outcome); }
    PlantLinkState state() const override { return log_.state; }

private:
    Published& log_;
};

// The returned factory captures the log by reference and notes the connection before it makes the
// publisher. An empty connections list therefore means that no publisher was ever asked for.
PlantPublishing::PublisherFactory recordingFactory(Published& log) {
    return [&log](const PlantConnection& connection) {
        log.connections.push_back(connection);
        return std::make_unique<RecordingPublisher>(log);
    };
}

// The Reading and Id columns (the first and the last) of the journal's rows.
QStringList journalIds(const QTemporaryDir& folder) {
    QStringList ids;
    for (const QString& name : QDir(folder.path()).entryList({QStringLiteral("*.csv")})) {
        QFile file(folder.filePath(name));
        // The error text is returned as the whole result, so the caller's comparison fails and
        // shows why the file could not be read.
        if (!file.open(QIODevice::ReadOnly))
            return {file.errorString()};
        const QStringList rows = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        // mid(1) drops the heading row, and the empty check drops the piece that split() leaves
        // after the last line end. Only the first and last fields are taken, so a row "T,x,y,I"
        // gives "T I" however many columns or commas lie between.
        for (const QString& row : rows.mid(1))
            if (!row.isEmpty())
                ids << row.section(u',', 0, 0) + u' ' + row.section(u',', -1);
    }
    return ids;
}

// Runs `use` on the modal dialog of plant publishing once it shows (from the picture's
// menu), then leaves it as `use` left it.
void withPlantDialog(TMainForm& form, const std::function<void(QDialog&)>& use) {
    // Set only once the dialog was found. Without it, a menu or dialog that never came would leave
    // `use` uncalled and the test could pass having checked nothing.
    bool shown = false;
    // Queued before the menu is asked for, because the request below does not return until the
    // menu is done; the timer fires inside the menu's own event loop. A QVERIFY that fails in here
    // leaves only this lambda.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction* entry = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Plant Publishing..."))
                entry = action;
        // Triggering a disabled action does nothing, so this is checked first to tell a disabled
        // entry from a dialog that fails to open.
        QVERIFY(entry && entry->isEnabled());
        // The same pattern one level deeper: the modal dialog holds up trigger(), so the code that
        // works on it has to be queued before the entry is triggered.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog && dialog->objectName() == QStringLiteral("PlantDialog"));
            shown = true;
            use(*dialog);
            // Ends the dialog's modal loop when `use` left it open, also when a check in `use`
            // failed and returned early. Otherwise trigger() would not come back and the test
            // would hang.
            if (dialog->isVisible())
                dialog->reject();
        });
        entry->trigger();
        // trigger() runs the action without closing the popup, so the menu is closed by hand to
        // let the request that opened it return.
        menu->close();
    });
    emit form.ToolbarButton971->customContextMenuRequested(QPoint(4, 4));
    QVERIFY(shown);
}

// Sets the broker alone; the other options keep their default-constructed values.
PlantOptions brokerOption(const QString& url) {
    PlantOptions options;
    options.broker = url;
    return options;
}

// Finds the field by its object name and replaces its whole text, so a second call in the same
// dialog mends an earlier entry instead of adding to it.
void type(QDialog& dialog, const char* field, const QString& text) {
    auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(field));
    QVERIFY(edit);
    edit->setText(text);
}

// Clicks the real button, so the dialog's own checks run as they would for an operator. The dialog
// may refuse and stay open, so callers check isVisible() afterwards.
void pressOk(QDialog& dialog) {
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and around each data row, so every
// row starts with empty settings, an empty record and a PlantPublishing that has not been started.
// The window is made only by the tests that need one.
class PlantPublishingTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Made first and released last, so a message box raised while the window or the publishing
        // goes away is still recorded instead of waiting for an operator.
        boxes_ = std::make_unique<test::MessageBoxRecorder>();
        folder_ = std::make_unique<QTemporaryDir>();
        // An INI file in the temporary folder keeps the tests away from the user's own settings
        // and lets a test read the saved text directly.
        settings_ = std::make_unique<QSettings>(folder_->filePath(QStringLiteral("k.conf")),
                                                QSettings::IniFormat);
        // Emptied in place before the new PlantPublishing is made; the factory below holds a
        // reference to this same object.
        published_ = Published();
        plant_ = std::make_unique<PlantPublishing>(*settings_, folder_->path(),
                                                   recordingFactory(published_));
    }
    void cleanup() {
        // Users go before what they use: the window was given the pointer to plant_, and plant_
        // was given the settings. QSettings writes pending changes when it is destroyed, so it
        // goes before the folder that holds its file.
        form_.reset();
        plant_.reset();
        settings_.reset();
        folder_.reset();
        boxes_.reset();
    }

    // The reading and its outcome carry the journal's Reading; the outcome as the journal
    // writes it. A reading that goes to no cell (the Macbeth RD-914's) is published too,
    // its line as its value.
    void eachJournalledReadingAndItsOutcomeIsPublished_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("modelName");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("journalRows");
        // The instrument sends V, C, M, Y, but the published values run C, M, Y, V, so 0.04 comes
        // last. A delivered reading leaves two journal rows with the same Reading and Id; the one
        // that goes to no cell leaves one.
        QTest::newRow("to the cells")
            << int(kXRiteAll) << QByteArray("V0.04 C1.11 M2.22 Y3.33 \r\n") << "X-Rite All"
            << QStringList{"1.11", "2.22", "3.33", "0.04"} << "delivered" << 2;
        QTest::newRow("to no cell")
            << int(kMacbethRd914) << QByteArray("D 1.45\r\n") << "Macbeth RD-914"
            << QStringList{"D 1.45"} << "not delivered: no positions for Macbeth RD-914" << 1;
    }
    void eachJournalledReadingAndItsOutcomeIsPublished() {
        QFETCH(int, model);
        QFETCH(QByteArray, line);
        QFETCH(QString, modelName);
        QFETCH(QStringList, values);
        QFETCH(QString, outcome);
        QFETCH(int, journalRows);
        QTemporaryDir journalFolder;
        // Declared after its folder, so the journal is destroyed before the folder is removed.
        ReadingJournal journal(journalFolder.path().toStdString());
        QVERIFY(test::showRecordedForm(form_, calls_));
        form_->setJournal(&journal);
        form_->setPlantPublishing(plant_.get());
        plant_->start(brokerOption(QStringLiteral("mqtt://plant:1883")), false);
        form_->ComboBoxModel->setCurrentIndex(model);
        // The pseudo-terminal has to exist before Start is clicked, because Start opens the port
        // at once.
        InstrumentLine instrument;
        QTest::mouseClick(form_->ToolbarButtonStart, Qt::LeftButton);
        instrument.send(line);
        // The outcome ends a reading's path, so once it has come the reading must have been
        // published too and can be checked without a further wait.
        QTRY_COMPARE_WITH_TIMEOUT(published_.outcomes.size(), size_t(1), 10000);

        QCOMPARE(published_.readings.size(), size_t(1));
        const PlantReading& reading = published_.readings[0];
        // The journal is read again from disk until it matches, since its rows need not be there
        // as soon as the outcome is published. The expected list is one "time id" text repeated
        // journalRows times, which ties every row to the published reading.
        QTRY_COMPARE_WITH_TIMEOUT(
            journalIds(journalFolder),
            QStringList(QVector<QString>(journalRows,
                                         QString::fromStdString(reading.time + ' ' + reading.id))),
            10000);
        QCOMPARE(QString::fromStdString(reading.model), modelName);
        QStringList publishedValues;
        for (const std::string& value : reading.values)
            publishedValues << QString::fromStdString(value);
        QCOMPARE(publishedValues, values);
        QCOMPARE(published_.outcomes[0].readingId, reading.id);
        QCOMPARE(QString::fromStdString(published_.outcomes[0].outcome), outcome);
        // Equal times are allowed, since a reading can end within the same time step in which it
        // was completed.
        QVERIFY(published_.outcomes[0].time >= reading.time);
        form_.reset(); // the window goes before the journal it was given
    }

    // What was saved, what the command line changes (and saves), and what the publisher
    // is given.
    void theChoiceComesFromTheSettingsAndTheCommandLine_data() {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("defaults");
        QTest::addColumn<QString>("uri"); // empty: not publishing
        QTest::addColumn<QString>("savedAfter");
        // The publisher is given a client URI, not the address as typed: mqtt becomes tcp with
        // port 1883 when no port is named, and mqtts in the next row becomes ssl with port 8883.
        // The settings keep the typed form.
        QTest::newRow("the saved broker") << "mqtt://saved"
                                          << "" << false << "tcp://saved:1883"
                                          << "mqtt://saved";
        QTest::newRow("the command line's, saved") << "mqtt://saved"
                                                   << "mqtts://new" << false << "ssl://new:8883"
                                                   << "mqtts://new";
        // "none" is saved as an empty broker, so publishing stays off at the next start as well.
        QTest::newRow("none switches it off") << "mqtt://saved"
                                              << "none" << false << ""
                                              << "";
        // Skipping the saved choice must not erase it: nothing is published, yet the broker is
        // still in the settings afterwards.
        QTest::newRow("--defaults reads nothing saved") << "mqtt://saved"
                                                        << "" << true << ""
                                                        << "mqtt://saved";
        QTest::newRow("a saved text that is no address") << "mqtt://a b"
                                                         << "" << false << ""
                                                         << "mqtt://a b";
    }
    void theChoiceComesFromTheSettingsAndTheCommandLine() {
        QFETCH(QString, saved);
        QFETCH(QString, option);
        QFETCH(bool, defaults);
        QFETCH(QString, uri);
        QFETCH(QString, savedAfter);
        // Has to be written before start(), which is where the saved choice is read.
        settings_->setValue(QStringLiteral("plant/broker"), saved);
        PlantOptions options;
        if (!option.isEmpty())
            options.broker = option;
        plant_->start(options, defaults);
        QCOMPARE(plant_->publishing(), !uri.isEmpty());
        // When nothing is published no connection was recorded, and at(0) would throw.
        if (!uri.isEmpty())
            QCOMPARE(QString::fromStdString(published_.connections.at(0).broker.clientUri()), uri);
        QCOMPARE(settings_->value(QStringLiteral("plant/broker")).toString(), savedAfter);
        // Only the text that is no address is an error with a reason to show; the other rows
        // without a publisher are simply switched off.
        if (saved == QStringLiteral("mqtt://a b"))
            QVERIFY(plant_->stateText().startsWith(QStringLiteral("Plant: cannot publish: ")));
    }

    // A choice applied again for the same station: its outbox has one owner at a time, so
    // the new publisher starts once the old one has left (taking its leave of a broker takes
    // a moment), and a reading given meanwhile goes to the new one, not nowhere.
    void aNewChoiceStartsOnceTheOldPublisherHasLeftAndLosesNoReading() {
        // Guarded by a mutex because an old publisher may take its leave on another thread while
        // the test reads the events.
        struct Log {
            std::mutex mutex;
            QStringList events;
            QStringList readings;
            void note(const QString& event) {
                std::lock_guard<std::mutex> lock(mutex);
                events << event;
            }
            // Returns a copy made under the lock, so the comparison never walks a list that is
            // being added to.
            QStringList seen() {
                std::lock_guard<std::mutex> lock(mutex);
                return events;
            }
        } log;
        class LeavingPublisher : public PlantPublisher {
        public:
            LeavingPublisher(Log& log, int number) : log_(log), number_(number) {
                log_.note(QStringLiteral("made %1").arg(number_));
            }
            ~LeavingPublisher() override {
                // The 200 ms make a wrong order visible: a second publisher made without waiting
                // would log "made 2" before "left 1". The note comes after the sleep, so "left"
                // marks the end of the farewell.
                std::this_thread::sleep_for(std::chrono::milliseconds(200)); // its farewell
                log_.note(QStringLiteral("left %1").arg(number_));
            }
            void readingReceived(const PlantReading& reading) override {
                log_.note(QStringLiteral("%1 has %2")
                              .arg(number_)
                              .arg(QString::fromStdString(reading.id)));
            }
            void readingEnded(const PlantOutcome&) override {}
            PlantLinkState state() const override { return {}; }

        private:
            Log& log_;
            const int number_;
        };
        // Numbers the publishers 1, 2 in the order they are made. It and the log are declared
        // before `plant`, so both still exist while plant's destruction ends the last publisher.
        int made = 0;
        PlantPublishing plant(*settings_, folder_->path(), [&](const PlantConnection&) {
            return std::make_unique<LeavingPublisher>(log, ++made);
        });
        PlantChoice choice;
        choice.broker = QStringLiteral("mqtt://first");
        choice.station = QStringLiteral("press-1");
        plant.apply(choice);
        // Checked without waiting: with no earlier publisher to leave, the first one is made
        // within apply().
        QCOMPARE(log.seen(), QStringList{QStringLiteral("made 1")});

        choice.broker = QStringLiteral("mqtt://second");
        plant.apply(choice);
        JournalReading reading;
        reading.completed = std::chrono::system_clock::now();
        reading.model = "Macbeth RD-918";
        reading.values = {"1.45"};
        reading.id = "0190a1b2-0000-7000-8000-000000000001";
        // Given straight after apply(), while publisher 1 is still in its farewell, so the reading
        // has to be held until publisher 2 exists. The exact list below also shows that publisher
        // 1 did not get it.
        plant.readingReceived(reading);
        QTRY_COMPARE(log.seen(),
                     (QStringList{QStringLiteral("made 1"), QStringLiteral("left 1"),
                                  QStringLiteral("made 2"),
                                  QStringLiteral("2 has 0190a1b2-0000-7000-8000-000000000001")}));
    }

    // The station's name is made safe for the topics; the password comes from its file
    // and is kept nowhere else; a password file that cannot be read stops publishing with
    // a clear state.
    void theStationIsSafeAndThePasswordIsReadNeverSaved() {
        const QString passwordFile = folder_->filePath(QStringLiteral("password"));
        QFile file(passwordFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The line end is not part of the password, but the space inside it is: the publisher must
        // be given "Pa55 word".
        file.write("Pa55 word\r\n");
        file.close();
        PlantOptions options;
        options.broker = QStringLiteral("mqtt://plant");
        // Holds the topic separator and both MQTT wildcards. Each becomes '_', so "hall/2+#"
        // reaches the publisher as "hall_2__".
        options.station = QStringLiteral("hall/2+#");
        options.user = QStringLiteral("press");
        options.passwordFile = passwordFile;
        plant_->start(options, false);
        QVERIFY(plant_->publishing());
        // This reference into the vector holds only until another publisher is recorded, which may
        // move the elements.
        const PlantConnection& connection = published_.connections.at(0);
        QCOMPARE(connection.station, std::string("hall_2__"));
        QCOMPARE(connection.user, std::string("press"));
        QCOMPARE(connection.password, std::string("Pa55 word"));
        // Writes the settings out now, because the test reads the file itself and not through
        // QSettings.
        settings_->sync();
        QFile saved(settings_->fileName());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        // The station is saved as it was typed, not in its topic form. Finding it also proves that
        // the choice has reached the file, without which the missing password would prove nothing.
        QVERIFY(text.contains("hall/2+#"));
        QVERIFY(!text.contains("Pa55"));

        // Everything else stays valid, so the failure can only come from the password file.
        // Publishing that was already running has to stop too.
        options.passwordFile = folder_->filePath(QStringLiteral("missing"));
        plant_->start(options, false);
        QVERIFY(!plant_->publishing());
        QVERIFY2(plant_->stateText().contains(QStringLiteral("the password file")),
                 qPrintable(plant_->stateText()));
    }

    // The topic root and the station's certificate come from the settings and the command
    // line as the broker does, and reach the publisher; one that cannot be used stops
    // publishing with its reason.
    void theTopicRootAndTheCertificateComeFromTheSettingsAndTheCommandLine_data() {
        QTest::addColumn<QString>("savedRoot");
        QTest::addColumn<QVariant>("optionRoot"); // a string when --topic-root is given
        QTest::addColumn<QString>("savedKey");
        QTest::addColumn<QString>("root"); // what the publisher is given; empty: none
        QTest::addColumn<QString>("savedRootAfter");
        QTest::addColumn<QString>("state"); // when none is made
        const QString key = QStringLiteral("station.key");
        QTest::newRow("the default") << "" << QVariant() << key << "kelvara"
                                     << ""
                                     << "";
        QTest::newRow("the saved root")
            << "plant/site/line" << QVariant() << key << "plant/site/line"
            << "plant/site/line"
            << "";
        QTest::newRow("the command line's, saved")
            << "plant/site/line" << QVariant(QStringLiteral("plant/b")) << key << "plant/b"
            << "plant/b"
            << "";
        // A QVariant that holds a null string is still valid, so this row does give the option,
        // with empty text; a plain QVariant() stands for an option not given. The empty text
        // clears the saved root, and the publisher gets "kelvara".
        QTest::newRow("an empty option is the default again")
            << "plant/site/line" << QVariant(QString()) << key << "kelvara"
            << ""
            << "";
        QTest::newRow("a saved root that is none")
            << "plant//line" << QVariant() << key << ""
            << "plant//line"
            << "Plant: cannot publish: 'plant//line' is no topic root: it has an empty level "
               "(two '/' in a row)";
        QTest::newRow("a saved certificate without its key")
            << "" << QVariant() << ""
            << ""
            << ""
            << "Plant: cannot publish: a client certificate and its key go together: name "
               "both, or neither";
    }
    void theTopicRootAndTheCertificateComeFromTheSettingsAndTheCommandLine() {
        QFETCH(QString, savedRoot);
        QFETCH(QVariant, optionRoot);
        QFETCH(QString, savedKey);
        QFETCH(QString, root);
        QFETCH(QString, savedRootAfter);
        QFETCH(QString, state);
        settings_->setValue(QStringLiteral("plant/broker"), QStringLiteral("mqtts://plant"));
        settings_->setValue(QStringLiteral("plant/topicRoot"), savedRoot);
        // Set in every row, so an empty savedKey makes the pair incomplete. No such files are
        // created here: the names alone are checked and passed on.
        settings_->setValue(QStringLiteral("plant/certFile"), QStringLiteral("station.crt"));
        settings_->setValue(QStringLiteral("plant/keyFile"), savedKey);
        PlantOptions options;
        if (optionRoot.isValid())
            options.topicRoot = optionRoot.toString();
        plant_->start(options, false);
        QCOMPARE(plant_->publishing(), !root.isEmpty());
        if (!root.isEmpty()) {
            const PlantConnection& connection = published_.connections.at(0);
            QCOMPARE(QString::fromStdString(connection.topicRoot), root);
            QCOMPARE(connection.certFile, std::string("station.crt"));
            QCOMPARE(connection.keyFile, std::string("station.key"));
        } else {
            QCOMPARE(plant_->stateText(), state);
        }
        // Checked whether or not a publisher was made: a root that was refused stays in the
        // settings as it was.
        QCOMPARE(settings_->value(QStringLiteral("plant/topicRoot")).toString(), savedRootAfter);
    }

    void thePicturesTooltipShowsTheLinksState() {
        QToolButton picture;
        plant_->showStateOn(&picture);
        QCOMPARE(picture.toolTip(), QString());
        // Set before start(), because the tooltip is compared directly after it, without a wait.
        published_.state = {PlantLinkState::CannotConnect, "no answer from mqtt://plant:1883", 3};
        plant_->start(brokerOption(QStringLiteral("mqtt://plant")), false);
        QCOMPARE(picture.toolTip(),
                 QStringLiteral("Plant: cannot connect: no answer from mqtt://plant:1883 "
                                "(3 messages waiting)"));
        // Nothing tells PlantPublishing of this change, so it has to ask the publisher again by
        // itself while the wait runs the event loop. With 0 messages waiting, the tooltip leaves
        // out the part in brackets.
        published_.state = {PlantLinkState::Connected, "", 0};
        QTRY_COMPARE_WITH_TIMEOUT(picture.toolTip(), QStringLiteral("Plant: connected"), 5000);
    }

    // The dialog refuses a broker address that is none, saying why, and publishes as the
    // new choice says once confirmed.
    void thePicturesMenuEditsTheChoice() {
        QVERIFY(test::showRecordedForm(form_, calls_));
        form_->setPlantPublishing(plant_.get());
        // With no options and empty settings there is no broker, so the later publishing can only
        // come from the dialog.
        plant_->start({}, false);
        QVERIFY(!plant_->publishing());
        withPlantDialog(*form_, [](QDialog& dialog) {
            type(dialog, "Broker", QStringLiteral("ftp://plant"));
            pressOk(dialog);
            // A refused dialog stays open, which lets the same callback mend the address and
            // confirm again.
            QVERIFY(dialog.isVisible());
            QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("PlantError"))
                        ->text()
                        .contains(QStringLiteral("is no broker address")));
            type(dialog, "Broker", QStringLiteral("mqtt://plant:11883"));
            type(dialog, "Station", QStringLiteral("press-4"));
            pressOk(dialog);
            QVERIFY(!dialog.isVisible());
        });
        QVERIFY(plant_->publishing());
        // An explicit port is kept, in place of the default 1883. That this is the first
        // connection recorded also shows that the refused ftp address never reached a publisher.
        QCOMPARE(published_.connections.at(0).broker.clientUri(), std::string("tcp://plant:11883"));
        QCOMPARE(published_.connections.at(0).station, std::string("press-4"));
        QCOMPARE(settings_->value(QStringLiteral("plant/station")).toString(),
                 QStringLiteral("press-4"));

        // Opens the dialog anew to check that "none" stops publishing that is already running.
        withPlantDialog(*form_, [](QDialog& dialog) {
            type(dialog, "Broker", QStringLiteral("none"));
            pressOk(dialog);
        });
        QVERIFY(!plant_->publishing());
    }

    // A topic root that is none, or a certificate without its key (or a key without its
    // certificate), is said in the dialog, which stays open with the field to mend in
    // focus; the choice once mended is published with and saved.
    void theDialogRefusesATopicRootOrACertificateThatCannotBeUsed_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("focus");
        QTest::newRow("a wildcard") << "TopicRoot"
                                    << "plant/+/line"
                                    << "'plant/+/line' is no topic root: '+' and '#' are "
                                       "wildcards, which no topic may hold"
                                    << "TopicRoot";
        QTest::newRow("a '/' at the end") << "TopicRoot"
                                          << "plant/line/"
                                          << "'plant/line/' is no topic root: it may not begin "
                                             "or end with '/'"
                                          << "TopicRoot";
        // The field to mend is the empty partner, not the one typed in: a certificate alone moves
        // the focus to KeyFile, and a key alone moves it to CertFile.
        QTest::newRow("a certificate alone")
            << "CertFile"
            << "station.crt"
            << "a client certificate and its key go together: name both, or neither"
            << "KeyFile";
        QTest::newRow("a key alone")
            << "KeyFile"
            << "station.key"
            << "a client certificate and its key go together: name both, or neither"
            << "CertFile";
    }
    void theDialogRefusesATopicRootOrACertificateThatCannotBeUsed() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(QString, focus);
        QVERIFY(test::showRecordedForm(form_, calls_));
        form_->setPlantPublishing(plant_.get());
        plant_->start({}, false);
        withPlantDialog(*form_, [&](QDialog& dialog) {
            type(dialog, "Broker", QStringLiteral("mqtts://plant"));
            type(dialog, qPrintable(field), text);
            pressOk(dialog);
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("PlantError"))->text(), error);
            // focusWidget() may be null, so it is checked before its name is read.
            QVERIFY(dialog.focusWidget());
            QCOMPARE(dialog.focusWidget()->objectName(), focus);
            // All three fields are overwritten whichever one the row had spoilt, so every row ends
            // with the same valid choice and shares the checks below.
            type(dialog, "TopicRoot", QStringLiteral("plant/site-1/line-2"));
            type(dialog, "CertFile", QStringLiteral("station.crt"));
            type(dialog, "KeyFile", QStringLiteral("station.key"));
            pressOk(dialog);
            QVERIFY(!dialog.isVisible());
        });
        // The first connection already carries the mended values, so the refused attempt made no
        // publisher.
        const PlantConnection& connection = published_.connections.at(0);
        QCOMPARE(connection.topicRoot, std::string("plant/site-1/line-2"));
        QCOMPARE(connection.certFile, std::string("station.crt"));
        QCOMPARE(connection.keyFile, std::string("station.key"));
        // Each setting is stored under "plant/" plus its name, so "certFile" is read back as
        // "plant/certFile".
        for (const auto& [key, value] :
             {std::pair{"topicRoot", "plant/site-1/line-2"}, std::pair{"certFile", "station.crt"},
              std::pair{"keyFile", "station.key"}})
            QCOMPARE(settings_->value(QStringLiteral("plant/") + QLatin1String(key)).toString(),
                     QString::fromLatin1(value));
    }

private:
    CallLog calls_;
    std::unique_ptr<test::MessageBoxRecorder> boxes_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QSettings> settings_;
    // Declared before plant_, whose factory refers to it: members are destroyed in reverse order,
    // so the record outlives the publishers.
    Published published_;
    std::unique_ptr<PlantPublishing> plant_;
    std::unique_ptr<TMainForm> form_;
};

// Makes the QApplication that the widgets need before it runs the tests.
QTEST_MAIN(PlantPublishingTest)
#include "PlantPublishingTest.moc"
