#include <QApplication>
#include <QSessionManager>

#include "app/first_paint_probe.h"
#include "app/log/stop_signals.h"
#include "app/main_window.h"
#include "dialogs/about_box.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qvb::TPL7QVBProgAppForm window(QCoreApplication::applicationFilePath());
    qvb::TAboutBox aboutBox(&window);
    window.SetAboutBox(&aboutBox);
    new qvb::FirstPaintProbe(&window);
    qvb::OnStopSignals([&window] { window.Stop(); });
    // Qt no longer closes the windows when the session ends; the close-time
    // restore must still run.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.EndSession(); });
    window.ShowAtStart();
    const int status = app.exec();
    // The session's end may stop the event loop while an operation was
    // still ending; its close then runs here.
    window.CloseIfStillOpen();
    return status;
}
