#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

#include <cstdlib>

#include "app/log/stop_signals.h"

namespace qvb {
namespace {

std::function<void()> g_onStop;
HANDLE g_ended = nullptr;

void SignalEnded() {
    SetEvent(g_ended);
}

// Runs on a thread of its own, so a queued call is the safe way into the loop.
// Windows ends the process as soon as the handler returns from a console
// close, log-off or shut-down, so for those it waits until the program has
// finished (the system still cuts it off after its own grace time).
BOOL WINAPI OnConsoleEvent(DWORD event) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { g_onStop(); }, Qt::QueuedConnection);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        WaitForSingleObject(g_ended, INFINITE);
    }
    return TRUE;
}

}  // namespace

void OnStopSignals(std::function<void()> onStop) {
    g_onStop = std::move(onStop);
    g_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atexit(SignalEnded);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace qvb
