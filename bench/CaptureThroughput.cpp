// How fast the capture path takes received data: a 10 MB stream of readings of
// mixed models, in blocks of 80 bytes, through the log, completion and the field
// table into readings that are only counted. Prints MB/s, the multiple of what a line at
// 19200 baud can bring, and the resident memory along the way.
#include "InstrumentReadings.h"
#include "capture/ReadingCapture.h"
#include "capture/ReadingCodes.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Counts {
    long values = 0;
    long readings = 0;

    void count(const std::vector<kelvara::TakenLine>& taken) {
        for (const kelvara::TakenLine& line : taken) {
            if (line.kind != kelvara::TakenLine::Taken)
                continue;
            ++readings;
            if (line.reading.goesToCells())
                values += static_cast<long>(line.reading.values.size());
        }
    }
};

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// The stream: runs of readings of one model after another, of every model in the table
// but those whose lines hold no line end (the TC-6DS: a block of several is one line).
std::vector<std::pair<int, std::string>> makeStream(std::size_t bytes) {
    std::mt19937 random(1);
    const auto& models = kelvara::InstrumentModels();
    std::vector<std::pair<int, std::string>> runs;
    std::size_t total = 0;
    while (total < bytes) {
        const auto& model = models[random() % models.size()];
        if (model.closesItsLine)
            continue;
        std::string run;
        for (int i = 0; i < 100; ++i)
            run += kelvara::sim::makeReading(model, random).bytes;
        total += run.size();
        runs.emplace_back(model.index, std::move(run));
    }
    return runs;
}

} // namespace

int main() {
    constexpr std::size_t kStreamBytes = 10 * 1024 * 1024;
    constexpr std::size_t kBlock = 80;
    const auto runs = makeStream(kStreamBytes);
    kelvara::ReadingCapture capture("Kelvara V.1.14");
    Counts delivery;
    std::size_t fed = 0;
    long rssAtStart = residentKilobytes(), rssPeak = rssAtStart;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& [model, bytes] : runs) {
        for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
            delivery.count(
                capture.PacketReceived(bytes.substr(at, kBlock), model, kelvara::kColorCmyk));
            delivery.count(capture.Timing(model, kelvara::kColorCmyk));
        }
        fed += bytes.size();
        rssPeak = std::max(rssPeak, residentKilobytes());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double megabytes = fed / (1024.0 * 1024.0);
    const double lineBytesPerSecond = 19200.0 / 10; // start, 8 data and stop bit
    std::printf("capture throughput | %.1f MB in %.2f s | %.1f MB/s | %.0fx a 19200-baud line | "
                "%ld readings, %ld values | RSS %ld -> %ld kB\n",
                megabytes, seconds, megabytes / seconds, fed / seconds / lineBytesPerSecond,
                delivery.readings, delivery.values, rssAtStart, rssPeak);
    return 0;
}
