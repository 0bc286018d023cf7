#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace kelvara {

// A serial port that the system reports: the device to open and a name that a person
// recognises (the adapter's maker, model and serial number where the system knows them).
struct SerialPortEntry {
    QString device;
    QString label;
};

using SerialPortLister = std::function<QList<SerialPortEntry>()>;

// The serial ports of this machine, in the system's order. One file per platform.
QList<SerialPortEntry> systemSerialPorts();

// "ttyUSB0: FT232R USB UART, FTDI, serial A10KJ3T2": the port's name and what the system
// knows of it (any part may be empty; a maker already named in the description is left
// out); the name alone where it knows nothing.
QString serialPortLabel(const QString& port, const QString& description, const QString& maker,
                        const QString& serialNumber);

} // namespace kelvara
