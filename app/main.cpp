#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QTextStream>

#include <cstdio>

#include "app/first_paint_probe.h"
#include "app/main_window.h"
#include "app/parent_console.h"
#include "app/window_program_setup.h"
#include "core/stop_signals.h"
#include "updater/command_line.h"
#include "updater/event_loop_probe.h"
#include "updater/instance_lock.h"
#include "updater/program_start.h"
#include "widgets/qt_message_boxes.h"

namespace {

struct Invocation {
    qvb::CommandLine options;
    QString programPath;
};

// Read before the window system is: --help and --version work without a
// display, and a refused argument ends the program before anything starts.
// The window system's own options (-platform, -style …) are unknown to the
// reader, so they never reach it.
Invocation ReadInvocation(int& argc, char** argv) {
    const QList<QByteArray> given = qvb::ArgumentsOf(argc, argv);
    const QCoreApplication reader(argc, argv);
    return {qvb::ReadCommandLine(QCoreApplication::arguments(), qvb::Program::Window,
                                 qvb::ArgumentsTakenByQt(given, qvb::ArgumentsOf(argc, argv))),
            QCoreApplication::applicationFilePath()};
}

// --help, --version and a refused argument reach the user on the console the
// program was started from, or in a box when there is none.
int Reply(const qvb::CommandLineReply& reply, char** argv) {
    using Stream = qvb::CommandLineReply::Stream;
    if (qvb::AttachParentConsole()) {
        QTextStream(reply.stream == Stream::Error ? stderr : stdout) << reply.text << Qt::endl;
        return reply.exitStatus;
    }
    // Only the program's name: a refused -platform or -stylesheet must not
    // change the box that refuses it.
    int programNameOnly = 1;
    QApplication app(programNameOnly, argv);
    qvb::SetUpWindowProgram(app);
    if (reply.stream == Stream::Error) {
        QMessageBox::critical(nullptr, QString(), reply.text);
    } else {
        QMessageBox::information(nullptr, QString(), reply.text);
    }
    return reply.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
    qvb::IgnoreClosedPipes();
    const Invocation invocation = ReadInvocation(argc, argv);
    if (invocation.options.action != qvb::CommandLineAction::Run) {
        return Reply(qvb::ReplyTo(invocation.options, qvb::Program::Window, invocation.programPath),
                     argv);
    }
    const qvb::CommandLine& options = invocation.options;
    const QString& programPath = invocation.programPath;
    qvb::NoteIgnoredArguments(options.ignoredArguments);
    QApplication app(argc, argv);
    qvb::SetUpWindowProgram(app);
    const qvb::InstanceLock lock(qvb::SettingsPathFor(programPath));
    if (lock.HeldByAnother()) {
        qvb::QtMessageBoxes boxes;
        boxes.Error(lock.RefusalText(), qvb::InstanceLock::RefusalCaption(),
                    qvb::MessageBoxes::Owner::None);
        return 1;
    }
    qvb::MainWindow window(programPath);
    window.SetTestFirmwareAccepted(options.testFirmware == qvb::TestFirmwareConsent::Given);
    new qvb::FirstPaintProbe(&window);
    qvb::OnStopSignals([&window] { window.Stop(); });
    // Qt no longer closes the windows when the session ends; the close-time
    // restore must still run.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.EndSession(); });
    qvb::EventLoopProbe::StartIfAsked(&app);
    window.ShowAtStart();
    const int status = app.exec();
    // The session's end may stop the event loop while an operation was
    // still ending; its close then runs here.
    window.CloseIfStillOpen();
    return status;
}
