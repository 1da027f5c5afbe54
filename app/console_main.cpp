// qvb-write-cli: the whole firmware write without a screen. It does what a
// technician does in the window: confirms the stored port, starts the write,
// joins the access point and reads the result. Its settings file sits beside
// it, like the window's. Exit status: the write's result code (0 to 3), 10
// when the start-up did not reach the ready state or the board would not name
// its access point, so no write began,
// 11 when a signal (Ctrl+C, SIGTERM) ended the run early (the board's mode is
// put back either way), 12 when another updater holds the settings folder, 13
// when the embedded image is the test image and --accept-test-firmware was
// not given, 14 when there is no settings file or the port it names is not
// there, 15 for a refused command line. --help lists them.

#include <QCoreApplication>
#include <QFileInfo>

#include "app/console_ui.h"
#include "core/qt_host.h"
#include "core/stop_signals.h"
#include "ota/network_facts.h"
#include "ota/process_tool_runner.h"
#include "ports/port_source.h"
#include "resources/firmware/firmware_info.h"
#include "resources/firmware/firmware_resource.h"
#include "updater/command_line.h"
#include "updater/event_loop_probe.h"
#include "updater/instance_lock.h"
#include "updater/program_start.h"
#include "updater/updater.h"

namespace {
constexpr int kNotReady = 10;
constexpr int kStopped = 11;
constexpr int kAnotherInstance = 12;
constexpr int kTestFirmwareRefused = 13;
constexpr int kNoStoredPort = 14;

// The window's Yes/No questions, answered as the command line says.
std::vector<qvb::console::ConsoleAnswer> Answers(const qvb::CommandLine& options) {
    using qvb::MessageBoxes;
    const bool retry = options.usbModeRetry == qvb::UsbModeRetry::Accept;
    return {
        {QStringLiteral("USBモードでの実行"),
         retry ? MessageBoxes::Answer::Yes : MessageBoxes::Answer::No,
         retry ? QStringLiteral("--usb-mode-retryの指定による")
               : QStringLiteral("終了時に動作モードの手動での再選択が要るため。"
                                "「はい」にするには--usb-mode-retryを指定します")},
        // Nobody can browse for the uploader in a terminal.
        {QStringLiteral("ファームウェア書き込みの中止"), MessageBoxes::Answer::Yes,
         QStringLiteral("画面なしでは実行ファイルを選べないため")},
    };
}

int Reply(const qvb::CommandLineReply& reply) {
    QTextStream& stream = reply.stream == qvb::CommandLineReply::Stream::Error
                              ? qvb::console::Err()
                              : qvb::console::Out();
    stream << reply.text << Qt::endl;
    return reply.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
    qvb::IgnoreClosedPipes();
    using namespace qvb;
    const QList<QByteArray> given = ArgumentsOf(argc, argv);
    QCoreApplication app(argc, argv);
    const QString programPath = QCoreApplication::applicationFilePath();
    const CommandLine options = ReadCommandLine(QCoreApplication::arguments(), Program::Headless,
                                                ArgumentsTakenByQt(given, ArgumentsOf(argc, argv)));
    if (options.action != CommandLineAction::Run) {
        return Reply(ReplyTo(options, Program::Headless, programPath));
    }
    // Nobody is there to confirm the test image, so only the option lets it
    // be written.
    const bool testFirmware = EmbeddedFirmwareIsTestImage();
    const bool testFirmwareAccepted = options.testFirmware == TestFirmwareConsent::Given;
    if (testFirmware && !testFirmwareAccepted) {
        console::Err() << kTestImageMark
                       << QStringLiteral(
                              "が組み込まれています。書き込むには"
                              "--accept-test-firmwareを指定してください。")
                       << Qt::endl;
        return kTestFirmwareRefused;
    }
    // Without its own settings the run would not know the reader's port.
    const QString iniPath = SettingsPathFor(programPath);
    if (!QFileInfo::exists(iniPath)) {
        console::Err() << console::MissingSettingsText(iniPath) << Qt::endl;
        return kNoStoredPort;
    }
    QtHost host;
    console::ConsoleLogPane pane;
    AppLog log(&pane);
    console::ConsoleMessageBoxes boxes(Answers(options));
    console::ConsoleWaitDialogFactory waitDialogs;
    console::ConsoleWriteUi writeUi;
    ProcessToolRunner toolRunner(host, boxes);
    SystemPortSource ports;
    const InstanceLock lock(iniPath);
    if (lock.HeldByAnother()) {
        boxes.Error(lock.RefusalText(), InstanceLock::RefusalCaption());
        return kAnotherInstance;
    }
    MainState state;
    LoadProgramState(state, programPath, iniPath);
    bool closeRequested = false;
    bool storedPortMissing = false;

    UpdaterUi ui{
        .boxes = boxes,
        .ports = ports,
        .window = {.waitDialogs = &waitDialogs,
                   .setStatusText = [](const QString&) {},
                   .setEnabled = [](bool) {}},
        .write = {.ui = writeUi,
                  .runner = toolRunner,
                  .logPane = &pane,
                  .firmwareResource = FirmwareResourcePath(),
                  .adapters = [] { return ReadNetworkAdapters(); },
                  .setWriteCommandAvailable = [](bool) {},
                  .networkFacts = options.networkCheck == NetworkCheckChoice::Skip
                                      ? NetworkFactsSource()
                                      : ReadNetworkFacts},
        .requestClose = [&] { closeRequested = true; },
        .showSelection = [](const QString&, const QString&) {},
        .makeComPortDialog =
            [&] {
                return std::make_unique<console::ConsoleComPortDialog>(state.settings,
                                                                       storedPortMissing);
            },
        .makeEspotaDialog = [] { return std::make_unique<console::ConsoleEspotaDialog>(); },
        .makeConfigDialog = {},
        .makeEngine = MakeEngineFactory(host, boxes, state.iniPath),
        .testFirmware = testFirmware,
        .testFirmwareAccepted = testFirmwareAccepted,
    };
    writeUi.continueDespiteFindings = options.networkFindings == NetworkFindingsAnswer::Continue;
    Updater updater(host, log, state, ui);
    OnStopSignals([&updater] { updater.RequestStop(); });
    EventLoopProbe::StartIfAsked(&app);
    updater.RunStartup();
    int status = kNotReady;
    if (!closeRequested) {
        updater.StartWrite();
        status = writeUi.result ? ResultCode(*writeUi.result) : kNotReady;
    }
    updater.Close();
    if (storedPortMissing) {
        return kNoStoredPort;
    }
    return state.stopRequested ? kStopped : status;
}
