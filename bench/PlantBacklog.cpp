// What plant publishing costs. On the window's thread: handing a reading and its outcome
// to the publisher (the journal's reading made a message and queued), per reading, while
// the broker is away. Then the backlog: 10,000 readings queued while the broker is down,
// kept in the outbox on the disk, and flushed once Debian's mosquitto starts on a
// loopback port: readings per second until the broker has acknowledged every message,
// and the resident memory before, with the backlog, at its peak and after.
#include "app/PlantPublishing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kReadings = 10000;

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

int freePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

pid_t startBroker(const QString& folder, int port) {
    const std::string config = (folder + QStringLiteral("/mosquitto.conf")).toStdString();
    std::ofstream(config) << "listener " << port
                          << " 127.0.0.1\nallow_anonymous true\nlog_dest none\n";
    const char* arguments[] = {"mosquitto", "-c", config.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "mosquitto", nullptr, nullptr, const_cast<char**>(arguments),
                       environ) != 0)
        return 0;
    return pid;
}

// Waits, handling events, until the state text says `done` holds; false after a minute.
template <class Done> bool waitFor(const kelvara::PlantPublishing& plant, Done done) {
    QElapsedTimer waited;
    waited.start();
    while (!done(plant.stateText()) && waited.elapsed() < 120000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return done(plant.stateText());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("k.conf")), QSettings::IniFormat);
    const int port = freePort();
    kelvara::PlantPublishing plant(settings, folder.path());
    kelvara::PlantOptions options;
    options.broker = QStringLiteral("mqtt://127.0.0.1:%1").arg(port);
    options.station = QStringLiteral("bench");
    plant.start(options, false);
    const kelvara::JournalReading reading{
        std::chrono::system_clock::now(), "X-Rite All", "Direct", {"1.45", "0.98", "1.12", "1.60"}};
    const long rssBefore = residentKilobytes();
    std::vector<double> perReadingUs;
    QElapsedTimer call;
    for (int i = 0; i < kReadings; ++i) {
        kelvara::JournalReading one = reading;
        one.completed = reading.completed + std::chrono::milliseconds(i);
        call.start();
        plant.readingReceived(one);
        plant.readingEnded(one, "delivered");
        perReadingUs.push_back(call.nsecsElapsed() / 1e3);
    }
    std::sort(perReadingUs.begin(), perReadingUs.end());
    std::printf("plant, window's thread | a reading and its outcome queued | p50 %.1f us | "
                "p99 %.1f us | max %.1f us (the tick is 50 ms)\n",
                perReadingUs[perReadingUs.size() / 2], perReadingUs[perReadingUs.size() * 99 / 100],
                perReadingUs.back());

    const QString waiting = QStringLiteral("(%1 messages waiting)").arg(2 * kReadings);
    if (!waitFor(plant, [&](const QString& text) { return text.endsWith(waiting); })) {
        std::fprintf(stderr, "bench_plant_backlog: the backlog was not kept: %s\n",
                     qPrintable(plant.stateText()));
        return 1;
    }
    const long rssBacklog = residentKilobytes();
    const pid_t broker = startBroker(folder.path(), port);
    if (!broker) {
        std::fprintf(stderr, "bench_plant_backlog: mosquitto did not start\n");
        return 1;
    }
    QElapsedTimer flush;
    flush.start();
    long rssPeak = rssBacklog;
    const bool flushed = waitFor(plant, [&](const QString& text) {
        rssPeak = std::max(rssPeak, residentKilobytes());
        return text == QStringLiteral("Plant: connected");
    });
    const double seconds = flush.nsecsElapsed() / 1e9;
    const long rssAfter = residentKilobytes();
    ::kill(broker, SIGTERM);
    ::waitpid(broker, nullptr, 0);
    if (!flushed) {
        std::fprintf(stderr, "bench_plant_backlog: not flushed: %s\n",
                     qPrintable(plant.stateText()));
        return 1;
    }
    std::printf("plant backlog flushed | %d readings (and their outcomes) in %.2f s | %.0f "
                "readings/s | RSS %ld kB before, %ld with the backlog, %ld at peak, %ld after\n",
                kReadings, seconds, kReadings / seconds, rssBefore, rssBacklog, rssPeak, rssAfter);
    return 0;
}
