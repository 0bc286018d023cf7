/*
 * Turns the plant options of the command line into changes of the saved choice, and holds the
 * checks that the dialog and the publisher use too. The options are declared for the parser, read
 * and checked by readPlantOptions once it has run, and then laid over the saved choice by applyTo.
 * An option that was not given is kept apart from one given empty: the first leaves the saved
 * value, the second clears it.
 */
#include "app/PlantOptions.h"

#include "plant/BrokerAddress.h"
#include "plant/TopicRoot.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace kelvara {
namespace {

// The same constants declare the options and look them up, so the two cannot differ. The help and
// error texts spell some names out, and have to be changed along with them.
const QString kBroker = QStringLiteral("broker");
const QString kStation = QStringLiteral("station");
const QString kTopicRoot = QStringLiteral("topic-root");
const QString kCa = QStringLiteral("broker-ca");
const QString kCert = QStringLiteral("broker-cert");
const QString kKey = QStringLiteral("broker-key");
const QString kUser = QStringLiteral("broker-user");
const QString kPasswordFile = QStringLiteral("broker-password-file");

// Nothing when the option is absent, but an empty text for --station "", which then clears the
// saved station. An option given twice counts with its last value.
std::optional<QString> valueOf(const QCommandLineParser& parser, const QString& name) {
    if (!parser.isSet(name))
        return std::nullopt;
    return parser.value(name).trimmed();
}

} // namespace

// A new field of the choice needs a line here and in any() and operator== as well; without them
// its option is dropped, or its change goes unnoticed.
void PlantOptions::applyTo(PlantChoice& choice) const {
    if (broker)
        choice.broker = *broker == QLatin1String("none") ? QString() : *broker;
    if (station)
        choice.station = *station;
    if (topicRoot)
        choice.topicRoot = *topicRoot;
    if (caFile)
        choice.caFile = *caFile;
    if (certFile)
        choice.certFile = *certFile;
    if (keyFile)
        choice.keyFile = *keyFile;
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
        {kTopicRoot,
         QStringLiteral("The topic levels the station publishes under, as plant/site/line: "
                        "<levels>/<station>/readings, .../outcomes, .../status (default: "
                        "kelvara)."),
         QStringLiteral("levels")},
        {kCa,
         QStringLiteral("The certificate authority that signed the broker's certificate "
                        "(default: the system's)."),
         QStringLiteral("file")},
        {kCert,
         QStringLiteral("The station's own certificate (PEM), for a broker that asks for one "
                        "under TLS; with --broker-key."),
         QStringLiteral("file")},
        {kKey,
         QStringLiteral("The private key of --broker-cert (PEM, without a passphrase; "
                        "readable by the operator alone)."),
         QStringLiteral("file")},
        {kUser, QStringLiteral("The user name to log in to the broker with."),
         QStringLiteral("name")},
        {kPasswordFile,
         QStringLiteral("The file that holds the broker's password (its first line); the "
                        "password itself is never saved."),
         QStringLiteral("file")},
    };
}

// The returned text is the error, so nothing returned means success. The options are all filled
// before the first check, so after an error they still hold the refused values and must not be
// applied.
std::optional<QString> readPlantOptions(const QCommandLineParser& parser, PlantOptions& options) {
    options.broker = valueOf(parser, kBroker);
    options.station = valueOf(parser, kStation);
    options.topicRoot = valueOf(parser, kTopicRoot);
    options.caFile = valueOf(parser, kCa);
    options.certFile = valueOf(parser, kCert);
    options.keyFile = valueOf(parser, kKey);
    options.user = valueOf(parser, kUser);
    options.passwordFile = valueOf(parser, kPasswordFile);
    if (options.broker) {
        const auto parsed = parseBrokerAddress(options.broker->toStdString());
        if (!parsed.error.empty())
            return QString::fromStdString(parsed.error);
    }
    if (options.topicRoot) {
        if (const QString error = topicRootError(*options.topicRoot); !error.isEmpty())
            return QStringLiteral("--topic-root: ") + error;
    }
    // Comparing has_value catches what the pair check alone would miss: --broker-cert "" without a
    // key looks like two empty names, yet applyTo would clear the saved certificate and leave its
    // key. Both given empty pass, and clear the pair.
    if (options.certFile.has_value() != options.keyFile.has_value() ||
        !certificatePairError(options.certFile.value_or(QString()),
                              options.keyFile.value_or(QString()))
             .isEmpty())
        return QStringLiteral("--broker-cert and --broker-key go together: give both, or "
                              "neither");
    return std::nullopt;
}

// Keeps only the error of the parse; the publisher parses the root again for its value.
QString topicRootError(const QString& root) {
    return QString::fromStdString(parseTopicRoot(root.toStdString()).error);
}

// Saving and reading a password both have to name the account through this function, or the
// password is not found again. The scheme is not part of it, so mqtt and mqtts addresses with the
// same host and port share one password.
QString passwordAccount(const QString& user, const QString& broker) {
    const auto parsed = parseBrokerAddress(broker.trimmed().toStdString());
    if (user.trimmed().isEmpty() || !parsed.address)
        return {};
    // The host as written (an IPv6 address in its brackets), the port always.
    return QStringLiteral("%1@%2:%3")
        .arg(user.trimmed(), QString::fromStdString(parsed.address->host))
        .arg(parsed.address->port);
}

// Only the names are compared, and no file is opened. Equal emptiness covers both good cases, two
// names or none.
QString certificatePairError(const QString& certFile, const QString& keyFile) {
    if (certFile.isEmpty() == keyFile.isEmpty())
        return {};
    return QStringLiteral("a client certificate and its key go together: name both, or neither");
}

} // namespace kelvara
