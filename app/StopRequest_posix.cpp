/*
 * Turns SIGTERM and SIGINT into a plain call from the event loop: the handler writes a byte into a
 * socket pair, whose other end wakes a notifier that reads it and calls stop.
 */
#include "app/StopRequest.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kelvara {
namespace {

int signalPipe[2] = {-1, -1};

// All a signal handler may do: one byte into the pipe, which the main thread reads.
void noteSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

void onStopRequest(std::function<void()> stop) {
    // Without the pair no handler is installed, and the signals keep their earlier action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [stop = std::move(stop)] {
        char byte;
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        stop();
    });
    // Installed last, so that the handler never runs before the pair and its notifier exist.
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace kelvara
