// The serial ports that the system reports, through the platform's own listing, and the
// names they are shown by.
#include "app/SerialPortList.h"

#include <QFileInfo>
#include <QtTest>

using namespace kelvara;

class SerialPortListTest : public QObject {
    Q_OBJECT
private slots:
    // Each port listed on this machine is named by its device's own name first and, where
    // the device is a file (not a Windows COM name), exists.
    void theSystemListsItsOwnSerialPorts() {
        const QList<SerialPortEntry> ports = systemSerialPorts();
        if (ports.isEmpty())
            QSKIP("this machine reports no serial ports");
        for (const SerialPortEntry& port : ports) {
            qInfo("%s  %s", qPrintable(port.device), qPrintable(port.label));
            const bool file = port.device.startsWith(QLatin1Char('/'));
            QVERIFY2(!file || QFileInfo::exists(port.device), qPrintable(port.device));
            QVERIFY2(port.label.startsWith(QFileInfo(port.device).fileName()),
                     qPrintable(port.label));
        }
    }

    void labelsSayWhatTheSystemKnows() {
        const struct {
            const char *port, *description, *maker, *serial, *label;
        } cases[] = {
            {"ttyUSB0", "FT232R USB UART", "FTDI", "A10KJ3T2",
             "ttyUSB0: FT232R USB UART, FTDI, serial A10KJ3T2"},
            {"ttyACM0", "Prolific USB-Serial", "Prolific", "", "ttyACM0: Prolific USB-Serial"},
            {"ttyS0", " ", "", "", "ttyS0"},
            {"COM12", "", "", " 42 ", "COM12: serial 42"},
        };
        for (const auto& c : cases)
            QCOMPARE(serialPortLabel(c.port, c.description, c.maker, c.serial),
                     QString::fromUtf8(c.label));
    }
};

QTEST_GUILESS_MAIN(SerialPortListTest)
#include "SerialPortListTest.moc"
