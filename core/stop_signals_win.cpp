#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

#include <cstdlib>

#include "core/stop_signals.h"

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

// QProcess::terminate (and other programs asking politely) post WM_CLOSE to
// the main thread, which a program without a window never sees otherwise.
class CloseMessageFilter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_CLOSE && msg->hwnd == nullptr) {
            g_onStop();
            return true;
        }
        return false;
    }
};

}  // namespace

void OnStopSignals(std::function<void()> onStop) {
    g_onStop = std::move(onStop);
    g_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atexit(SignalEnded);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    static CloseMessageFilter closeMessages;
    QCoreApplication::instance()->installNativeEventFilter(&closeMessages);
}

// Windows has no signal for a closed pipe: the write only fails.
void IgnoreClosedPipes() {}

}  // namespace qvb
