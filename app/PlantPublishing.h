#pragma once

#include "app/PlantOptions.h"
#include "journal/JournalReading.h"
#include "plant/PlantPublisher.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QLockFile;
class QSettings;
class QTimer;
class QWidget;

namespace kelvara {

// The window's side of plant publishing: the operator's choice (saved in the settings),
// the publisher it makes, and the link's state in a widget's tooltip and the diagnostic
// log ("kelvara.plant"), where each cause of not connecting is told once. Off while no
// broker is chosen. Lives on the window's thread; what it hands on only queues. A user's
// password comes from the password file, or else from the system's keyring, which is
// asked without waiting: meanwhile the readings are kept on the disk.
class PlantPublishing : public QObject {
    Q_OBJECT

public:
    using PublisherFactory = std::function<std::unique_ptr<PlantPublisher>(const PlantConnection&)>;

    // `dataFolder` holds what waits for the broker (in its "plant" folder).
    PlantPublishing(QSettings& settings, QString dataFolder,
                    PublisherFactory factory = &makeMqttPublisher, QObject* parent = nullptr);
    ~PlantPublishing() override;

    // Starts publishing as the saved choice says, changed by the command line's options
    // (and the change saved). No saved choice is read when `defaults` is set.
    void start(const PlantOptions& options, bool defaults);
    // Saves a choice and publishes as it says from now on.
    void apply(const PlantChoice& choice);
    const PlantChoice& choice() const { return choice_; }

    bool publishing() const { return publisher_ != nullptr || waiting_.has_value(); }
    // Whether the system's keyring could not be read for the password: confirming the
    // choice again asks it again.
    bool keyringUnread() const { return keyringUnread_; }
    // "Plant: connected", or why publishing does not work; empty while it is off.
    QString stateText() const { return stateText_; }
    // The widget whose tooltip shows the state.
    void showStateOn(QWidget* widget);

    void readingReceived(const JournalReading& reading);
    void readingEnded(const JournalReading& reading, const std::string& outcome);

    // The profile this Kelvara runs with (--profile); set before start().
    void setProfile(const QString& profile) { profile_ = profile; }
    // Whether a station refused is told in a box too (not so without a window).
    void setBoxes(bool shown) { boxes_ = shown; }
    // The station's name when none is chosen: the computer's, and the profile's after it.
    QString defaultStation() const;

private:
    void restart();
    void startOnceLeft(PlantConnection connection, bool fromKeyring);
    void publisherLeft();
    void give(std::function<void(PlantPublisher&)> message);
    void askKeyring(PlantConnection connection);
    // The publisher takes its leave on a thread of its own, and the lock after it.
    void dismissPublisher(std::shared_ptr<QLockFile> lock = {});
    bool lockStation();
    void showState();
    void tell(const QString& text);

    QSettings& settings_;
    const QString dataFolder_;
    const PublisherFactory factory_;
    PlantChoice choice_;
    QString profile_;
    bool boxes_ = true;
    std::string station_;
    // Held while this Kelvara publishes as the station: its client id and its outbox are
    // one program's alone.
    std::unique_ptr<QLockFile> stationLock_;
    std::unique_ptr<PlantPublisher> publisher_;
    QString setUpError_; // why the choice cannot publish, when it cannot
    // The keyring's answer for the current choice is awaited (those for earlier choices
    // are passed over by their number).
    bool awaitingKeyring_ = false;
    bool keyringUnread_ = false;
    int keyringAsked_ = 0;
    // Publishers of an earlier choice, taking their leave of the broker.
    std::vector<std::thread> leaving_;
    int stillLeaving_ = 0;
    // The publisher of the current choice, made once those have left: a publisher of the
    // same station opens the same outbox, which has one owner at a time. What the journal
    // gives meanwhile waits here, in order.
    struct Waiting {
        PlantConnection connection;
        bool fromKeyring;
    };
    std::optional<Waiting> waiting_;
    std::vector<std::function<void(PlantPublisher&)>> held_;
    QTimer* stateTimer_;
    QPointer<QWidget> stateWidget_;
    QString stateText_;
    QString lastTold_;
};

} // namespace kelvara
