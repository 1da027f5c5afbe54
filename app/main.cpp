#include <QApplication>
#include <QSessionManager>

#include "app/command_line.h"
#include "app/first_paint_probe.h"
#include "app/instance_lock.h"
#include "app/log/stop_signals.h"
#include "app/main_window.h"
#include "app/widgets/qt_message_boxes.h"
#include "dialogs/about_box.h"

int main(int argc, char** argv) {
    qvb::IgnoreClosedPipes();
    QApplication app(argc, argv);
    const std::optional<qvb::CommandLine> options =
        qvb::ReadCommandLine(QCoreApplication::arguments());
    if (!options) {
        return 0;
    }
    const QString programPath = QCoreApplication::applicationFilePath();
    const qvb::InstanceLock lock(qvb::MainWindow::IniPathFor(programPath));
    if (lock.HeldByAnother()) {
        qvb::QtMessageBoxes boxes;
        boxes.Error(qvb::InstanceLock::RefusalText(), qvb::InstanceLock::RefusalCaption(),
                    qvb::MessageBoxes::Owner::None);
        return 1;
    }
    qvb::MainWindow window(programPath);
    qvb::AboutBox aboutBox(&window);
    window.SetTestFirmwareAccepted(options->acceptTestFirmware);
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
