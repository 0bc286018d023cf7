#pragma once

#include <QList>
#include <QString>

#include <optional>

class QCommandLineOption;
class QCommandLineParser;

namespace kelvara {

// Where the readings are published, as the operator chose it: kept in the settings; the
// password itself never is, only the file that holds it.
struct PlantChoice {
    QString broker; // mqtt://host:1883, mqtts://host:8883; empty: publishing is off
    QString station;
    QString caFile;
    QString user;
    QString passwordFile;

    bool operator==(const PlantChoice& other) const {
        return broker == other.broker && station == other.station && caFile == other.caFile &&
               user == other.user && passwordFile == other.passwordFile;
    }
};

// What the command line changes of the saved choice (--broker none switches it off).
struct PlantOptions {
    std::optional<QString> broker, station, caFile, user, passwordFile;

    void applyTo(PlantChoice& choice) const;
    bool any() const { return broker || station || caFile || user || passwordFile; }
};

// --broker URL, --station NAME, --broker-ca FILE, --broker-user NAME,
// --broker-password-file FILE.
QList<QCommandLineOption> plantCommandLineOptions();

// The plant options of a parsed command line, or the error of a broker address that is
// none.
std::optional<QString> readPlantOptions(const QCommandLineParser& parser, PlantOptions& options);

} // namespace kelvara
