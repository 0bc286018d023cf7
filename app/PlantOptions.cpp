#include "app/PlantOptions.h"

#include "plant/BrokerAddress.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace kelvara {
namespace {

const QString kBroker = QStringLiteral("broker");
const QString kStation = QStringLiteral("station");
const QString kCa = QStringLiteral("broker-ca");
const QString kUser = QStringLiteral("broker-user");
const QString kPasswordFile = QStringLiteral("broker-password-file");

std::optional<QString> valueOf(const QCommandLineParser& parser, const QString& name) {
    if (!parser.isSet(name))
        return std::nullopt;
    return parser.value(name).trimmed();
}

} // namespace

void PlantOptions::applyTo(PlantChoice& choice) const {
    if (broker)
        choice.broker = *broker == QLatin1String("none") ? QString() : *broker;
    if (station)
        choice.station = *station;
    if (caFile)
        choice.caFile = *caFile;
    if (user)
        choice.user = *user;
    if (passwordFile)
        choice.passwordFile = *passwordFile;
}

QList<QCommandLineOption> plantCommandLineOptions() {
    return {
        {kBroker,
         QStringLiteral("Publishes every reading to the plant's MQTT broker (mqtt://host:1883, "
                        "mqtts://host:8883), for this run and after; none switches it off."),
         QStringLiteral("url")},
        {kStation,
         QStringLiteral("The station's name in the broker's topics (default: the computer's "
                        "name)."),
         QStringLiteral("name")},
        {kCa,
         QStringLiteral("The certificate authority that signed the broker's certificate "
                        "(default: the system's)."),
         QStringLiteral("file")},
        {kUser, QStringLiteral("The user name to log in to the broker with."),
         QStringLiteral("name")},
        {kPasswordFile,
         QStringLiteral("The file that holds the broker's password (its first line); the "
                        "password itself is never saved."),
         QStringLiteral("file")},
    };
}

std::optional<QString> readPlantOptions(const QCommandLineParser& parser, PlantOptions& options) {
    options.broker = valueOf(parser, kBroker);
    options.station = valueOf(parser, kStation);
    options.caFile = valueOf(parser, kCa);
    options.user = valueOf(parser, kUser);
    options.passwordFile = valueOf(parser, kPasswordFile);
    if (options.broker) {
        const auto parsed = parseBrokerAddress(options.broker->toStdString());
        if (!parsed.error.empty())
            return QString::fromStdString(parsed.error);
    }
    return std::nullopt;
}

} // namespace kelvara
