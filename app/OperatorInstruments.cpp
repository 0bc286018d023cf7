/*
 * Reads the operator's instruments file and either adds its models to the program's list or
 * reports on it as text. Both ways use the same loader, so a check meets the same faults as a
 * start. A file with a fault adds none of its models. The fault goes back to the caller as text,
 * which the log and the box take as their message.
 */
#include "app/OperatorInstruments.h"

#include "app/ExceptionDisplay.h"
#include "app/MessageBoxes.h"
#include "capture/InstrumentFile.h"
#include "capture/InstrumentReport.h"

#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace kelvara {
namespace {

Q_LOGGING_CATEGORY(instrumentsLog, "kelvara.instruments", QtInfoMsg)

InstrumentFile load(const QString& path) {
    return LoadInstrumentFile(path.toStdString(), QDir::toNativeSeparators(path).toStdString());
}

} // namespace

QString operatorInstrumentsFile() {
    // The generic folder carries no application name, so the Kelvara folder is added here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Kelvara/instruments.json");
}

QString addOperatorInstruments(const QString& path) {
    const InstrumentFile file = load(path);
    if (!file.fault.empty())
        return QString::fromStdString(file.fault) +
               QStringLiteral("\nThe instruments of this file are left out until it is mended; "
                              "the built-in models are there.");
    for (const InstrumentModel& model : file.models)
        AddInstrumentModel(model);
    return {};
}

void logInstrumentsFault(const QString& message) {
    // Without noquote, the line break inside the message would be written as an escape.
    if (!message.isEmpty())
        qCWarning(instrumentsLog).noquote() << message;
}

void showInstrumentsFault(const QString& message) {
    if (!message.isEmpty())
        showMessageBox({QMessageBox::Warning, QString::fromLatin1(kApplicationTitle), message});
}

InstrumentsCheck checkInstruments(const QString& path) {
    const InstrumentFile file = load(path);
    // Asked before the fault: a missing file is an error here, while addOperatorInstruments does
    // not ask about it.
    if (file.missing)
        return {1, QDir::toNativeSeparators(path) +
                       QStringLiteral(": cannot be read: there is no such file\n")};
    if (!file.fault.empty())
        return {1, QString::fromStdString(file.fault) + QLatin1Char('\n')};
    const QString count = file.models.size() == 1
                              ? QStringLiteral("1 instrument")
                              : QStringLiteral("%1 instruments").arg(file.models.size());
    // One arg call fills both places together, so a %2 in the path stays as it is.
    return {0, QStringLiteral("%1: good, %2\n").arg(QDir::toNativeSeparators(path), count) +
                   QString::fromStdString(DescribeInstruments(file.models))};
}

} // namespace kelvara
