#include "app/PlantPublishing.h"

#include "app/ExceptionDisplay.h"
#include "app/Keyring.h"
#include "app/ProgramLock.h"
#include "common/RecordTime.h"
#include "plant/KeyFileAccess.h"
#include "plant/PlantMessages.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QSysInfo>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace kelvara {

Q_LOGGING_CATEGORY(plantLog, "kelvara.plant", QtInfoMsg)

namespace {

constexpr int kStateInterval = 500; // ms

const QString kGroup = QStringLiteral("plant/");

PlantChoice savedChoice(const QSettings& settings) {
    const auto text = [&](const char* key) {
        const QVariant value = settings.value(kGroup + QLatin1String(key));
        return value.canConvert<QString>() ? value.toString().trimmed() : QString();
    };
    PlantChoice choice;
    choice.broker = text("broker");
    choice.station = text("station");
    choice.topicRoot = text("topicRoot");
    choice.caFile = text("caFile");
    choice.certFile = text("certFile");
    choice.keyFile = text("keyFile");
    choice.user = text("user");
    choice.passwordFile = text("passwordFile");
    return choice;
}

void saveChoice(QSettings& settings, const PlantChoice& choice) {
    settings.setValue(kGroup + QStringLiteral("broker"), choice.broker);
    settings.setValue(kGroup + QStringLiteral("station"), choice.station);
    settings.setValue(kGroup + QStringLiteral("topicRoot"), choice.topicRoot);
    settings.setValue(kGroup + QStringLiteral("caFile"), choice.caFile);
    settings.setValue(kGroup + QStringLiteral("certFile"), choice.certFile);
    settings.setValue(kGroup + QStringLiteral("keyFile"), choice.keyFile);
    settings.setValue(kGroup + QStringLiteral("user"), choice.user);
    settings.setValue(kGroup + QStringLiteral("passwordFile"), choice.passwordFile);
    settings.sync();
}

// The first line of the password file, without its line end; an error's text otherwise.
bool readPassword(const QString& path, std::string& password, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the password file %1 cannot be read (%2)")
                    .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    QByteArray line = file.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    password = line.toStdString();
    return true;
}

PlantReading plantReading(const JournalReading& reading) {
    return {reading.id, isoTime(reading.completed), reading.model, reading.colour, reading.values};
}

} // namespace

PlantPublishing::PlantPublishing(QSettings& settings, QString dataFolder, PublisherFactory factory,
                                 QObject* parent)
    : QObject(parent), settings_(settings), dataFolder_(std::move(dataFolder)),
      factory_(std::move(factory)), stateTimer_(new QTimer(this)) {
    stateTimer_->setInterval(kStateInterval);
    connect(stateTimer_, &QTimer::timeout, this, &PlantPublishing::showState);
}

PlantPublishing::~PlantPublishing() {
    publisher_.reset();
    for (std::thread& leaving : leaving_)
        leaving.join();
    // Readings held for a publisher about to start go into its outbox, for the next start.
    if (waiting_) {
        waiting_->connection.connects = false;
        publisher_ = factory_(waiting_->connection);
        for (const auto& give : held_)
            give(*publisher_);
        publisher_.reset();
    }
}

QString PlantPublishing::defaultStation() const {
    return QSysInfo::machineHostName() + (profile_.isEmpty() ? QString() : u'-' + profile_);
}

bool PlantPublishing::lockStation() {
    const QString path =
        dataFolder_ +
        QStringLiteral("/plant/station-%1.lock").arg(QString::fromStdString(station_));
    if (stationLock_ && stationLock_->fileName() == path)
        return true;
    auto lock = std::make_unique<QLockFile>(path);
    if (!takeProgramLock(*lock))
        return false;
    // A folder that takes no lock holds no outbox either: the publisher says so.
    if (!lock->isLocked())
        qCWarning(plantLog).noquote() << "the station's lock cannot be made:" << path;
    stationLock_ = std::move(lock);
    return true;
}

void PlantPublishing::start(const PlantOptions& options, bool defaults) {
    choice_ = defaults ? PlantChoice() : savedChoice(settings_);
    if (options.any()) {
        options.applyTo(choice_);
        saveChoice(settings_, choice_);
    }
    restart();
}

void PlantPublishing::apply(const PlantChoice& choice) {
    choice_ = choice;
    saveChoice(settings_, choice_);
    restart();
}

// The publisher of the earlier choice takes its leave on a thread of its own: saying
// goodbye to a broker may take a moment, which the window does not wait for.
void PlantPublishing::restart() {
    const QString station = choice_.station.isEmpty() ? defaultStation() : choice_.station;
    const std::string stationBefore =
        std::exchange(station_, safeStationName(station.toStdString()));
    // The lock of a station this Kelvara leaves goes once its publisher has left; the same
    // station goes on holding it.
    std::shared_ptr<QLockFile> lock;
    if (station_ != stationBefore)
        lock = std::move(stationLock_);
    dismissPublisher(std::move(lock));
    waiting_.reset();
    awaitingKeyring_ = keyringUnread_ = false;
    ++keyringAsked_;
    setUpError_.clear();
    lastTold_.clear();
    const auto broker = parseBrokerAddress(choice_.broker.toStdString());
    if (!broker.address) {
        setUpError_ = QString::fromStdString(broker.error);
        showState();
        return;
    }
    setUpError_ = topicRootError(choice_.topicRoot);
    if (setUpError_.isEmpty())
        setUpError_ = certificatePairError(choice_.certFile, choice_.keyFile);
    if (!setUpError_.isEmpty()) {
        showState();
        return;
    }
    PlantConnection connection;
    connection.broker = *broker.address;
    connection.topicRoot = parseTopicRoot(choice_.topicRoot.toStdString()).root;
    connection.station = station_;
    if (!lockStation()) {
        setUpError_ = QStringLiteral("another Kelvara on this computer publishes as station "
                                     "\"%1\": start this one with --station and another name")
                          .arg(QString::fromStdString(station_));
        showState();
        // Shown once the window's handler of the moment has returned.
        if (boxes_)
            QMetaObject::invokeMethod(
                this,
                [text =
                     QStringLiteral("Plant publishing cannot start: %1. Readings of this Kelvara "
                                    "go to its journal and the spreadsheet only.")
                         .arg(setUpError_)] { showException(text.toStdString()); },
                Qt::QueuedConnection);
        return;
    }
    connection.caFile = QDir::toNativeSeparators(choice_.caFile).toStdString();
    connection.certFile = QDir::toNativeSeparators(choice_.certFile).toStdString();
    connection.keyFile = QDir::toNativeSeparators(choice_.keyFile).toStdString();
    if (connection.broker.tls && !connection.keyFile.empty()) {
        if (const std::string exposed = keyFileExposure(connection.keyFile); !exposed.empty())
            tell(QStringLiteral("Plant publishing: %1.").arg(QString::fromStdString(exposed)));
    }
    connection.user = choice_.user.toStdString();
    // The password file, when named, wins over the keyring.
    const bool fromKeyring = !choice_.user.isEmpty() && choice_.passwordFile.isEmpty();
    if (!choice_.user.isEmpty() && !fromKeyring &&
        !readPassword(choice_.passwordFile, connection.password, setUpError_)) {
        showState();
        return;
    }
    connection.persistenceFolder =
        QDir::toNativeSeparators(dataFolder_ + QStringLiteral("/plant")).toStdString();
    if (station_ != station.toStdString())
        tell(QStringLiteral("Plant publishing: the station's name \"%1\" is published as \"%2\".")
                 .arg(station, QString::fromStdString(station_)));
    qCDebug(plantLog).noquote() << "publishing to"
                                << QString::fromStdString(connection.broker.text()) << "as station"
                                << QString::fromStdString(station_);
    startOnceLeft(std::move(connection), fromKeyring);
    stateTimer_->start();
    showState();
}

void PlantPublishing::dismissPublisher(std::shared_ptr<QLockFile> lock) {
    if (!publisher_ && !lock)
        return;
    ++stillLeaving_;
    leaving_.emplace_back(
        [this, old = std::shared_ptr<PlantPublisher>(std::move(publisher_)), lock]() mutable {
            old.reset();
            lock.reset();
            // This object outlives the thread (its destructor joins it).
            QMetaObject::invokeMethod(
                this, [this] { publisherLeft(); }, Qt::QueuedConnection);
        });
}

void PlantPublishing::startOnceLeft(PlantConnection connection, bool fromKeyring) {
    waiting_ = Waiting{std::move(connection), fromKeyring};
    if (stillLeaving_ == 0)
        publisherLeft();
}

void PlantPublishing::publisherLeft() {
    if (stillLeaving_ > 0 && --stillLeaving_ > 0)
        return;
    if (!waiting_)
        return;
    Waiting start = std::move(*waiting_);
    waiting_.reset();
    if (start.fromKeyring)
        askKeyring(std::move(start.connection));
    else
        publisher_ = factory_(start.connection);
    for (const auto& give : held_)
        give(*publisher_);
    held_.clear();
    showState();
}

// Until the keyring answers, a publisher that never connects keeps the readings on the
// disk (so that a Quit meanwhile loses none); the one that logs in takes them over. No
// password kept: the broker is tried without one, and its refusal says why. A keyring
// that cannot be read stops publishing, with the readings kept for a later try.
void PlantPublishing::askKeyring(PlantConnection connection) {
    PlantConnection keeping = connection;
    keeping.connects = false;
    publisher_ = factory_(keeping);
    awaitingKeyring_ = true;
    const QString account = passwordAccount(choice_.user, choice_.broker);
    readKeyringPassword(
        account, this,
        [this, account, asked = keyringAsked_, connection](const KeyringAnswer& answer) mutable {
            if (asked != keyringAsked_)
                return;
            awaitingKeyring_ = false;
            if (answer.kind == KeyringAnswer::Failed) {
                keyringUnread_ = true;
                setUpError_ =
                    QStringLiteral("the system's keyring cannot be read: %1").arg(answer.error);
            } else {
                qCDebug(plantLog).noquote()
                    << (answer.kind == KeyringAnswer::Done
                            ? "the password is read from the system's keyring for"
                            : "no password is kept in the system's keyring for")
                    << account;
                connection.password = answer.password.toStdString();
                // Ended here, not beside: the publisher that logs in opens the same outbox,
                // which has one owner at a time, and takes over every reading it wrote.
                publisher_.reset();
                publisher_ = factory_(connection);
            }
            showState();
        });
}

void PlantPublishing::showStateOn(QWidget* widget) {
    stateWidget_ = widget;
    showState();
}

void PlantPublishing::showState() {
    QString text;
    if (!setUpError_.isEmpty()) {
        text = QStringLiteral("Plant: cannot publish: %1").arg(setUpError_);
        // Only a keyring that cannot be read leaves a publisher: it keeps the readings.
        tell(QStringLiteral("Plant publishing cannot start: %1.%2")
                 .arg(setUpError_, publisher_ ? QStringLiteral(" Readings are kept until it "
                                                               "can be read.")
                                              : QString()));
    } else if (awaitingKeyring_) {
        text = QStringLiteral("Plant: asking the system's keyring for the password");
    } else if (waiting_) {
        text = QStringLiteral("Plant: connecting");
    } else if (publisher_) {
        const PlantLinkState state = publisher_->state();
        text = QString::fromStdString(plantStateText(state));
        if (state.kind == PlantLinkState::CannotConnect)
            tell(QStringLiteral("Plant publishing cannot connect: %1. Readings are kept and "
                                "published once it connects.")
                     .arg(QString::fromStdString(state.cause)));
        else if (state.kind == PlantLinkState::Connected)
            lastTold_.clear(); // a later outage is told again
    } else {
        stateTimer_->stop();
    }
    if (text != stateText_) {
        stateText_ = text;
        if (!text.isEmpty())
            qCDebug(plantLog).noquote() << text;
    }
    if (stateWidget_)
        stateWidget_->setToolTip(stateText_);
}

// A cause is told once, however many readings meet it.
void PlantPublishing::tell(const QString& text) {
    if (text == lastTold_)
        return;
    lastTold_ = text;
    qCWarning(plantLog).noquote() << text;
}

void PlantPublishing::readingReceived(const JournalReading& reading) {
    give([message = plantReading(reading)](PlantPublisher& publisher) {
        publisher.readingReceived(message);
    });
}

void PlantPublishing::readingEnded(const JournalReading& reading, const std::string& outcome) {
    give([message = PlantOutcome{reading.id, isoTime(std::chrono::system_clock::now()), outcome}](
             PlantPublisher& publisher) { publisher.readingEnded(message); });
}

// To the publisher, or held for the one about to start.
void PlantPublishing::give(std::function<void(PlantPublisher&)> message) {
    if (publisher_)
        message(*publisher_);
    else if (waiting_)
        held_.push_back(std::move(message));
}

} // namespace kelvara
