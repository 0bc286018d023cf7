#include "app/StationWithoutWindow.h"

#include "app/PlantPublishing.h"
#include "app/QtMainThreadHost.h"
#include "app/PlantRecords.h"
#include "app/StopRequest.h"
#include "capture/InstrumentModels.h"
#include "journal/JournalWriter.h"
#include "session/Session.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <chrono>
#include <optional>

namespace kelvara {
namespace {

Q_LOGGING_CATEGORY(stationLog, "kelvara.station", QtInfoMsg)

constexpr int kTickInterval = 50;
// Asked to end, the station first reads what the instrument has sent: it ends once the
// line has been quiet this long, or at the latest after kMostDraining.
constexpr std::chrono::milliseconds kQuietLine{300};
constexpr std::chrono::milliseconds kMostDraining{3000};

TParity portParity(LineParity parity) {
    switch (parity) {
    case LineParity::Even:
        return TParity::even;
    case LineParity::Odd:
        return TParity::odd;
    case LineParity::Mark:
        return TParity::mark;
    case LineParity::Space:
        return TParity::space;
    case LineParity::None:
        break;
    }
    return TParity::none;
}

// What the window would show, as lines of the error output; each text once in a row.
SessionReports reportsToTheLog() {
    auto last = std::make_shared<std::string>();
    const auto note = [last](const std::string& text) {
        if (text.empty() || text == *last)
            return;
        *last = text;
        qCInfo(stationLog).noquote() << QString::fromStdString(text);
    };
    return {note,
            [](bool) {},
            [](const std::string& message) {
                qCWarning(stationLog).noquote() << QString::fromStdString(message);
            },
            note,
            [] {},
            [] {}};
}

} // namespace

int runStationWithoutWindow(const StationChoice& choice, ReadingJournal& journal,
                            PlantPublishing* plant) {
    const InstrumentModel* model = FindInstrumentModel(choice.modelIndex);
    if (!model)
        return 1;
    QtMainThreadHost host;
    Session session(host, "Kelvara without a window", {}, reportsToTheLog());
    session.setSpreadsheet(false);
    session.setOutput(OutputSlot::Journal,
                      std::make_unique<JournalWriter>(journal, [](const std::string& message) {
                          qCWarning(stationLog).noquote() << QString::fromStdString(message);
                      }));
    if (plant)
        session.setOutput(OutputSlot::Plant, std::make_unique<PlantRecords>(*plant));

    TComThread& port = session.Port();
    port.SetBaud(model->line.baudRate);
    port.SetDataBits(model->line.dataBits);
    port.SetStopBits(model->line.stopBits == 2 ? TStopBits::s2 : TStopBits::s1);
    port.SetParity(portParity(model->line.parity));
    const OperatorChoices choices{choice.modelIndex, choice.colourIndex};
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastBlock = Clock::now();
    port.OnPacketReceived = [&](TComThread*, std::string& buffer) {
        lastBlock = Clock::now();
        session.PacketReceived(buffer, choices);
    };
    host.setReceiveFailureHandler([&](const std::string& message) {
        session.ReceiveFailed(message);
        // A port that fails (the adapter pulled) ends the station: its service starts it
        // again, which opens the port anew.
        QCoreApplication::exit(1);
    });
    if (!session.Start(1, choice.device.toStdString()))
        return 1;
    qCInfo(stationLog).noquote() << "reading" << QString::fromStdString(model->name) << "on"
                                 << (choice.device.isEmpty() ? QStringLiteral("COM1")
                                                             : choice.device);

    std::optional<Clock::time_point> stopAsked;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        session.Timing(choices);
        const auto now = Clock::now();
        if (stopAsked && (now - lastBlock >= kQuietLine || now - *stopAsked >= kMostDraining))
            QCoreApplication::exit(0);
    });
    tick.start(kTickInterval);
    onStopRequest([&] {
        if (!stopAsked)
            qCInfo(stationLog) << "stopping once the line is quiet";
        stopAsked = Clock::now();
    });
    const int status = QCoreApplication::exec();
    tick.stop();
    session.Stop();
    // Blocks the receive thread posted before the port closed.
    QCoreApplication::sendPostedEvents();
    // The line a reading was arriving on when the port closed is taken as it stands.
    session.Timing(choices);
    qCInfo(stationLog) << "stopped";
    return status;
}

} // namespace kelvara
