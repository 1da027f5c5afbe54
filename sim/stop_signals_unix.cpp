/*
 * Turns SIGTERM and SIGINT into a normal end of the event loop: the handler writes one byte to a
 * pipe, and a notifier on the read end quits the application from ordinary code.
 */
#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>
#include <csignal>

#include "sim/stop_signals.h"

namespace qvb::sim {
namespace {

int g_pipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop picks the byte up.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
}

}  // namespace

void QuitOnStopSignals() {
    // Comes before the handlers are installed, so they never see an unset descriptor.
    if (::pipe(g_pipe) != 0) {
        return;
    }
    auto* notifier =
        new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace qvb::sim
