#pragma once

#include <QList>
#include <QString>

#include <optional>

class QCommandLineOption;
class QCommandLineParser;

namespace kelvara {

// Where the readings are published, as the operator chose it: kept in the settings; the
// password itself never is, only the file that holds it (or, given in the dialog, the
// system's keyring keeps it: Keyring.h).
struct PlantChoice {
    QString broker; // mqtt://host:1883, mqtts://host:8883; empty: publishing is off
    QString station;
    QString topicRoot; // empty: kelvara
    QString caFile;
    QString certFile; // the station's own certificate, with its key; empty: none
    QString keyFile;
    QString user;
    QString passwordFile;

    bool operator==(const PlantChoice& other) const {
        return broker == other.broker && station == other.station && topicRoot == other.topicRoot &&
               caFile == other.caFile && certFile == other.certFile && keyFile == other.keyFile &&
               user == other.user && passwordFile == other.passwordFile;
    }
};

// What the command line changes of the saved choice (--broker none switches it off).
struct PlantOptions {
    std::optional<QString> broker, station, topicRoot, caFile, certFile, keyFile, user,
        passwordFile;

    void applyTo(PlantChoice& choice) const;
    bool any() const {
        return broker || station || topicRoot || caFile || certFile || keyFile || user ||
               passwordFile;
    }
};

// --broker URL, --station NAME, --topic-root LEVELS, --broker-ca FILE, --broker-cert FILE,
// --broker-key FILE, --broker-user NAME, --broker-password-file FILE.
QList<QCommandLineOption> plantCommandLineOptions();

// The plant options of a parsed command line, or the error of one that cannot be used: a
// broker address that is none, a topic root that is none, a certificate without its key.
std::optional<QString> readPlantOptions(const QCommandLineParser& parser, PlantOptions& options);

// Why a topic root cannot be used ("'a//b' is no topic root: ..."); empty when it can.
QString topicRootError(const QString& root);
// The account under which the system's keyring keeps the password of a user of a broker:
// "press-4@broker.plant:8883", the broker's port always written; empty without a user or
// without a broker address.
QString passwordAccount(const QString& user, const QString& broker);

// Why a client certificate and key cannot be used: one is named without the other; empty
// when both or neither are.
QString certificatePairError(const QString& certFile, const QString& keyFile);

} // namespace kelvara
