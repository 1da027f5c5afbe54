#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

#include "sim/stop_signals.h"

namespace qvb::sim {
namespace {

// Runs on a thread of its own, so a queued call is the safe way into the loop.
BOOL WINAPI OnConsoleEvent(DWORD) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
    return TRUE;
}

}  // namespace

void QuitOnStopSignals() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace qvb::sim
