// The serial ports as Qt's serial port module lists them, with their USB details.
#include "app/SerialPortList.h"

#include <QSerialPortInfo>

namespace kelvara {

QList<SerialPortEntry> systemSerialPorts() {
    QList<SerialPortEntry> entries;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        entries.append(
            {port.systemLocation(), serialPortLabel(port.portName(), port.description(),
                                                    port.manufacturer(), port.serialNumber())});
    return entries;
}

} // namespace kelvara
