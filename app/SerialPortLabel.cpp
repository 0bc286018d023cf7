/*
 * Builds a port's label from whichever details are not blank, trimmed and joined by commas after
 * the port's name.
 */
#include "app/SerialPortList.h"

#include <QStringList>

namespace kelvara {

QString serialPortLabel(const QString& port, const QString& description, const QString& maker,
                        const QString& serialNumber) {
    QStringList details;
    if (!description.trimmed().isEmpty())
        details << description.trimmed();
    // The match ignores case: maker "ftdi" is dropped after "FTDI UART", but kept after an empty
    // description.
    if (!maker.trimmed().isEmpty() && !description.contains(maker.trimmed(), Qt::CaseInsensitive))
        details << maker.trimmed();
    if (!serialNumber.trimmed().isEmpty())
        details << QStringLiteral("serial %1").arg(serialNumber.trimmed());
    if (details.isEmpty())
        return port;
    return QStringLiteral("%1: %2").arg(port, details.join(QStringLiteral(", ")));
}

} // namespace kelvara
