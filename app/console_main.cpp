// qvb-write-cli: the whole firmware write without a screen. It does what a
// technician does in the window: confirms the stored port, starts the write,
// joins the access point and reads the result. Its settings file sits beside
// it, like the window's. Exit status: the write's result code, 10 when the
// start-up did not reach the ready state, 11 when a signal (Ctrl+C, SIGTERM)
// ended the run early (the board's mode is put back either way), 12 when
// another updater holds the settings folder, 13 when the embedded image is the
// test image and --accept-test-firmware was not given.

#include <QCoreApplication>

#include "app/command_line.h"
#include "app/console_ui.h"
#include "app/instance_lock.h"
#include "app/log/qt_host.h"
#include "app/log/stop_signals.h"
#include "app/updater.h"
#include "link/link_engine.h"
#include "ota/network_facts.h"
#include "ota/process_tool_runner.h"
#include "ports/port_source.h"
#include "resources/firmware/firmware_info.h"
#include "resources/firmware/firmware_resource.h"

namespace {
constexpr int kNotReady = 10;
constexpr int kStopped = 11;
constexpr int kAnotherInstance = 12;
constexpr int kTestFirmwareRefused = 13;
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using namespace qvb;
    const std::optional<CommandLine> options = ReadCommandLine(QCoreApplication::arguments());
    if (!options) {
        return 0;
    }
    // Nobody is there to confirm the test image, so only the option lets it
    // be written.
    const bool testFirmware = EmbeddedFirmwareInfo().testImage;
    if (testFirmware && !options->acceptTestFirmware) {
        console::Out() << kTestImageMark
                       << QStringLiteral(
                              "が組み込まれています。書き込むには "
                              "--accept-test-firmware を指定してください。")
                       << Qt::endl;
        return kTestFirmwareRefused;
    }
    QtHost host;
    console::ConsoleLogPane pane;
    AppLog log(&pane);
    console::ConsoleMessageBoxes boxes;
    console::ConsoleWaitDialogFactory waitDialogs;
    console::ConsoleWriteUi writeUi;
    ProcessToolRunner toolRunner(host, boxes);
    SystemPortSource ports;
    MainState state;
    state.programPath = QCoreApplication::applicationFilePath();
    state.iniPath = MakeIniPath(state.programPath);
    const InstanceLock lock(state.iniPath);
    if (lock.HeldByAnother()) {
        boxes.Error(InstanceLock::RefusalText(), InstanceLock::RefusalCaption());
        return kAnotherInstance;
    }
    state.settings = LoadSettings(state.iniPath);
    state.WiFi_AP.APPassword = state.settings.ApPassword;
    bool closeRequested = false;

    UpdaterUi ui{
        .boxes = boxes,
        .waitDialogs = waitDialogs,
        .writeUi = writeUi,
        .toolRunner = toolRunner,
        .ports = ports,
        .logPane = &pane,
        .setStatusText = [](const QString&) {},
        .setEnabled = [](bool) {},
        .requestClose = [&] { closeRequested = true; },
        .showSelection = [](const QString&, const QString&) {},
        .setWriteCommandAvailable = [](bool) {},
        .makeComPortDialog = [] { return std::make_unique<console::ConsoleComPortDialog>(); },
        .makeEspotaDialog = [] { return std::make_unique<console::ConsoleEspotaDialog>(); },
        .makeConfigDialog = {},
        .makeEngine =
            [&](const Settings& s, LogPane* logPane) {
                return std::make_unique<link::LinkEngine>(
                    nullptr, s.TCPPort, s.fTCPServer, s.TCPServPort, s.TCPServAddr, s.UseUSB,
                    s.ComPort, s.ComSpeed, s.Parity, logPane,
                    link::LinkSeams{host, boxes, state.iniPath, {}, s.ComPortName});
            },
        .adapters = [] { return ReadNetworkAdapters(); },
        .firmwareResource = FirmwareResourcePath(),
        .testFirmware = testFirmware,
        .testFirmwareAccepted = options->acceptTestFirmware,
        .networkFacts = options->skipNetworkCheck ? NetworkFactsSource() : ReadNetworkFacts,
    };
    writeUi.continueDespiteFindings = options->continueDespiteNetworkFindings;
    Updater updater(host, log, state, ui);
    OnStopSignals([&updater] { updater.RequestStop(); });
    updater.RunStartup();
    int status = kNotReady;
    if (!closeRequested) {
        updater.StartWrite();
        status = writeUi.result;
    }
    updater.Close();
    return state.stopRequested ? kStopped : status;
}
