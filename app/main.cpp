#include <QApplication>

#include "app/command_line.h"
#include "app/instance_lock.h"
#include "app/main_window.h"
#include "app/settings/settings.h"
#include "app/widgets/qt_message_boxes.h"
#include "dialogs/about_box.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::optional<qvb::CommandLine> options =
        qvb::ReadCommandLine(QCoreApplication::arguments());
    if (!options) {
        return 0;
    }
    const QString programPath = QCoreApplication::applicationFilePath();
    const qvb::InstanceLock lock(qvb::MakeIniPath(programPath));
    if (lock.HeldByAnother()) {
        qvb::QtMessageBoxes boxes;
        boxes.Error(qvb::InstanceLock::RefusalText(), qvb::InstanceLock::RefusalCaption(),
                    qvb::MessageBoxes::Owner::None);
        return 1;
    }
    qvb::TPL7QVBProgAppForm window(programPath);
    qvb::TAboutBox aboutBox(&window);
    window.SetTestFirmwareAccepted(options->acceptTestFirmware);
    window.SetAboutBox(&aboutBox);
    window.ShowAtStart();
    return app.exec();
}
