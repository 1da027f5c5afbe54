/*
 * Runs the updater's whole start-up against the simulated board and checks what the user is shown,
 * what is sent and what the close leaves behind. A test sets the settings and the scripted
 * dialogs, calls Make() and RunStartup(), and in some cases Close() afterwards. The fixture's
 * requestClose only counts, so a start-up that gives up raises closeRequests but nothing closes
 * until the test calls Close() itself. A count of zero therefore means the start-up went through.
 * Tests that look at the close's traffic call ClearSent() first, since the start-up's own requests
 * would otherwise be mixed in.
 */
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "link/memory_transport.h"
#include "tests/updater/updater_fixture.h"
#include "updater/command_line.h"
#include "updater/program_start.h"

namespace qvb {
namespace {

using test::UpdaterFixture;

const QString kUnsupportedBoard =
    "対応外のI/Fボードです。\n\nお使いのI/Fボード対応のツールをお使いください。";
const QString kUnsupportedRom =
    "対応外のROMバージョンです。\n\n対応するROMバージョンのツールをお使いください。";
// The adjacent literals join into one text, so the breaks inside words do not show. Some tests
// recognise this box by its text, because its caption is empty.
const QString kNoConnection =
    "I/"
    "Fボードの接続を確認できませんでした。\n\n接続と設定の確認およびソフトと接続製品を再起動してく"
    "ださい。";

// Building the port dialog and listing the ports are the start-up's two
// longest stretches without events; the window's events run between them.
TEST(UpdaterStartup, WindowEventsRunBetweenBuildingThePortDialogAndListingThePorts) {
    UpdaterFixture f;
    f.state.settings.comPort = 3;
    Updater& u = f.Make();
    bool ranBeforeTheListing = false;
    // Due at once, but it runs only when the start-up lets the host deliver events. If that first
    // happened after the listing, listings would already be 1 and the flag would stay false.
    f.host.Schedule(0, [&] { ranBeforeTheListing = f.ports.listings == 0; });
    u.RunStartup();
    EXPECT_TRUE(ranBeforeTheListing);
    EXPECT_EQ(f.ports.listings, 1);
}

TEST(UpdaterStartup, NormalStartFindsTheBoardAndTheCloseRestoresItsMode) {
    UpdaterFixture f;
    f.state.settings.comPort = 3;
    Updater& u = f.Make();
    u.RunStartup();
    EXPECT_EQ(f.closeRequests, 0);
    EXPECT_TRUE(f.boxes.shown.empty());
    EXPECT_EQ(f.comDialog.caption, "シリアルポートのオープン");
    // The fake list holds COM1 at index 0 and COM3 at index 1, so the stored number 3 must select
    // entry 1.
    EXPECT_EQ(f.comDialog.chosen, 1);  // COM3 preselected
    EXPECT_EQ(f.shownEspota, f.espotaPath);
    EXPECT_EQ(f.shownFirmware, "Ver : 1050QVB00");
    EXPECT_TRUE(f.logPane.Lines().contains("QVB-ROMVer : 1040QVB00"));
    EXPECT_TRUE(f.logPane.Lines().contains("QVB-ModelName : PL7-MX-RT01"));
    EXPECT_TRUE(f.logPane.Lines().contains("ID : 1234"));
    EXPECT_EQ(f.state.settings.skipModeRestore, 0);
    // The mode word read before the switch to USB mode. The close needs it to put the board back,
    // and it is also what the settings file stores as OldDousaMode.
    EXPECT_EQ(f.state.SavedMode, 3);
    EXPECT_TRUE(f.enabled);
    EXPECT_EQ(f.sim.Model().State().activeMode & 7, 0);  // the board runs in USB mode now

    f.ClearSent();
    u.Close();
    EXPECT_EQ(f.SentRequests(), test::kRestoreRequests);
    EXPECT_FALSE(f.engineAlive);
    // The receive tick must be stopped along with the engine, or it would go on with no engine to
    // serve.
    EXPECT_FALSE(f.host.ReceiveTickRunning());
    // The restore as the board sees it: the word is 3 again, the same value the start-up saved.
    EXPECT_EQ(f.sim.Model().State().modeWord, 3);
    QFile ini(f.state.iniPath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray saved = ini.readAll();
    EXPECT_TRUE(saved.contains("fNoVerCheck=0"));
    EXPECT_TRUE(saved.contains("OldDousaMode=3"));
    EXPECT_TRUE(saved.contains("ComPort=3"));
    EXPECT_TRUE(saved.contains("[ComDebug]"));
    // A second close only saves the settings again.
    f.ClearSent();
    u.Close();
    EXPECT_TRUE(f.SentRequests().isEmpty());
}

// A file dropped on the window's program does not stop it from starting: the
// start-up logs what it set aside, once.
TEST(UpdaterStartup, ArgumentsTheWindowSetAsideAreLoggedOnceAndTheStartGoesOn) {
    // The arguments are noted before the updater exists, as a program would do at its launch. The
    // first element is the program's own name and is not among those set aside, so two remain.
    NoteIgnoredArguments(
        ReadCommandLine({"qvb-updater", "C:\\fw\\UOf.bin", "extra"}, Program::Window)
            .ignoredArguments);
    UpdaterFixture f;
    f.state.settings.comPort = 3;
    Updater& u = f.Make();
    u.RunStartup();
    EXPECT_EQ(f.closeRequests, 0);
    const QStringList log = f.logPane.Lines();
    const QString said = "起動時の引数を無視しました（オプションではありません）: ";
    EXPECT_EQ(log.count(said + "C:\\fw\\UOf.bin"), 1) << log.join('\n').toStdString();
    EXPECT_EQ(log.count(said + "extra"), 1);
    // Taking the arguments empties the list, so this shows that the start-up took them. It also
    // means none are left over for a later test in the same process.
    EXPECT_TRUE(TakeIgnoredArguments().isEmpty());
}

// A TCP link is never up when the engine has just been created: the start-up
// waits for it as long as the engine's own link wait allows.
TEST(UpdaterStartup, TcpLinkIsAwaitedBeforeTheBoardCheck) {
    UpdaterFixture f;
    f.state.settings.linkTypeCode = link::kUseUsbTcp;
    // The simulated link comes up 3000 ms after the engine asks for it, so a start-up that checked
    // the board at once would find no link.
    f.tcpConnectAfterMs = 3000;
    Updater& u = f.Make();
    u.RunStartup();
    EXPECT_EQ(f.closeRequests, 0);
    EXPECT_TRUE(f.boxes.shown.empty());
    EXPECT_TRUE(f.logPane.Lines().contains("QVB-ModelName : PL7-MX-RT01"));
    // Must stop the test here if nothing was sent, because front() on an empty list is undefined.
    ASSERT_FALSE(f.SentAt().empty());
    // The two bounds together say that nothing is sent before the link is up and that the check
    // follows within 100 ms: a first request at 3050 passes, one at 2999 or 3100 fails.
    EXPECT_GE(f.SentAt().front(), 3000u);
    EXPECT_LT(f.SentAt().front(), 3100u);
}

// No connect time is set here, so the link stays down and the wait has to end by itself.
TEST(UpdaterStartup, TcpLinkThatNeverComesUpEndsAfterTheLinkWait) {
    UpdaterFixture f;
    f.state.settings.linkTypeCode = link::kUseUsbTcp;
    Updater& u = f.Make();
    u.RunStartup();
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text, kNoConnection);
    EXPECT_GE(f.closeRequests, 1);
    EXPECT_TRUE(f.SentRequests().isEmpty());
    // The lower bound shows that the full wait was granted, the upper one that giving up came
    // within 100 ms of its end.
    EXPECT_GE(f.host.ElapsedMs(), link::kLinkStateWaitMs);
    EXPECT_LT(f.host.ElapsedMs(), link::kLinkStateWaitMs + 100);
}

TEST(UpdaterStartup, CancelledPortDialogCreatesNoEngineAndStillSavesTheSettings) {
    UpdaterFixture f;
    f.comDialog.open = false;
    Updater& u = f.Make();
    u.RunStartup();
    EXPECT_EQ(f.engine, nullptr);
    EXPECT_FALSE(f.engineAlive);
    EXPECT_GE(f.closeRequests, 1);
    EXPECT_TRUE(f.SentRequests().isEmpty());
    // The close has to work with no engine: there is no board to restore, so it sends nothing, but
    // the settings are still written.
    u.Close();
    EXPECT_TRUE(QFile::exists(f.state.iniPath));
    EXPECT_TRUE(f.SentRequests().isEmpty());
}

// Engines on a port that never opens, as a missing or busy port.
void PortsFailToOpen(UpdaterFixture& f) {
    // Call this after Make(), which creates f.ui and sets the normal engine factory that is
    // replaced here. The fixture is captured by reference and so must outlive the engines.
    f.ui->makeEngine = [&f](const Settings& s, LogPane* logPane) {
        link::TransportFactory failing = [](link::TransportSink& sink) {
            // The write callback drops its bytes, so nothing could reach the simulated board
            // through this port.
            auto port = std::make_unique<link::MemoryTransport>(sink, [](const QByteArray&) {});
            port->SetOpenFails(true);
            return port;
        };
        return std::make_unique<link::LinkEngine>(
            link::LinkSettingsFrom(s), logPane,
            link::LinkSeams{f.host, f.boxes, f.state.iniPath, failing});
    };
}

// `arrange` is run on the fixture after Make(), because one of the ways changes f.ui.
// `boxesBefore` counts the boxes expected ahead of the connection message.
struct FailedConnectionCase {
    const char* name;
    std::function<void(UpdaterFixture&)> arrange;
    size_t boxesBefore;  // the engine's own open failure
};

class UpdaterFailedConnection : public ::testing::TestWithParam<FailedConnectionCase> {};

// A cancelled port dialog or a port that did not open: the connection
// message, owned by the main window, then the close, asked for once when the
// start-up has returned (a close arriving while the box is open would be
// dropped, as the start-up still runs).
TEST_P(UpdaterFailedConnection, ShowsTheConnectionMessageThenCloses) {
    UpdaterFixture f;
    f.Make();
    GetParam().arrange(f);
    // Records the close count at the moment the connection box is open. If that box never opens it
    // stays empty, and the comparison with 0 below fails.
    std::optional<int> closesWhileTheBoxWasOpen;
    f.boxes.whileOpen = [&](const MessageBoxes::Request& request) {
        if (request.text == kNoConnection) {
            closesWhileTheBoxWasOpen = f.closeRequests;
        }
    };
    f.updater->RunStartup();
    EXPECT_EQ(f.closeRequests, 1);
    // A port that does not open gives two boxes, the engine's own and then this message; the other
    // two ways give only this one. That is why the last box is the one examined.
    ASSERT_EQ(f.boxes.shown.size(), GetParam().boxesBefore + 1);
    const MessageBoxes::Request& box = f.boxes.shown.back();
    EXPECT_EQ(box.text, kNoConnection);
    EXPECT_TRUE(box.caption.isEmpty());
    EXPECT_EQ(box.icon, MessageBoxes::Icon::Error);
    EXPECT_EQ(box.owner, MessageBoxes::Owner::MainWindow);
    EXPECT_EQ(closesWhileTheBoxWasOpen, 0);
    EXPECT_TRUE(f.SentRequests().isEmpty());
}

// The system asked the program to end while the port dialog was open:
// nobody is left to read the message.
TEST_P(UpdaterFailedConnection, StopDuringThePortDialogShowsNoConnectionMessage) {
    UpdaterFixture f;
    Updater& u = f.Make();
    GetParam().arrange(f);
    // The stop arrives inside the dialog's Exec(), so the start-up learns of it only when the
    // dialog returns.
    f.comDialog.whileOpen = [&] { u.RequestStop(); };
    u.RunStartup();
    EXPECT_EQ(f.closeRequests, 1);
    // Looks through the boxes instead of demanding none, as the engine's own open failure is not
    // what this test forbids.
    for (const auto& box : f.boxes.shown) {
        EXPECT_NE(box.text, kNoConnection);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, UpdaterFailedConnection,
    ::testing::Values(FailedConnectionCase{"DialogCancelled",
                                           [](UpdaterFixture& f) { f.comDialog.open = false; }, 0},
                      FailedConnectionCase{"NoPortListed",
                                           [](UpdaterFixture& f) { f.ports.ports.clear(); }, 0},
                      FailedConnectionCase{"PortDoesNotOpen", PortsFailToOpen, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdaterStartup, NoPortAtAllIsLikeACancel) {
    UpdaterFixture f;
    f.ports.ports.clear();
    Updater& u = f.Make();
    u.RunStartup();
    EXPECT_GE(f.closeRequests, 1);
    EXPECT_TRUE(f.SentRequests().isEmpty());
}

// The offer of USB mode comes first; declining it leads to the connection message and one close,
// with the USB mode flag still 0.
TEST(UpdaterStartup, SilentBoardDeclinedOfferEndsWithTheConnectionMessage) {
    sim::Scenario s;
    s.silent = true;
    UpdaterFixture f(s);
    f.state.settings.boardWaitMs = 500;
    f.boxes.answers = {MessageBoxes::Answer::No};
    Updater& u = f.Make();
    u.RunStartup();
    ASSERT_EQ(f.boxes.shown.size(), 2u);
    EXPECT_EQ(f.boxes.shown[0].caption, "USBモードでの実行");
    EXPECT_TRUE(f.boxes.shown[0].text.contains("※ 接続検証に最長2分程かかる場合があります。"));
    EXPECT_EQ(f.boxes.shown[1].text, kNoConnection);
    EXPECT_TRUE(f.boxes.shown[1].caption.isEmpty());
    EXPECT_EQ(f.state.usbModeFlag, 0);
    EXPECT_EQ(f.closeRequests, 1);
}

// A board that hears but is never heard: its mode was never read, so the
// close must not write one (the word 0 would put it into USB mode), nor
// store one in the settings.
TEST(UpdaterStartup, UnreadModeIsNeitherWrittenBackNorStored) {
    sim::Scenario s;
    s.garbage = QByteArray::fromHex("0205FF");  // a false frame start eats every answer
    UpdaterFixture f(s);
    f.state.settings.boardWaitMs = 500;
    f.boxes.answers = {MessageBoxes::Answer::No};
    Updater& u = f.Make();
    u.RunStartup();
    EXPECT_EQ(f.closeRequests, 1);
    f.ClearSent();
    u.Close();
    // Picks out the requests that would write a mode. Other requests are allowed, so the whole
    // list need not be empty.
    EXPECT_TRUE(f.SentRequests().filter(QRegularExpression("^01 ")).isEmpty())
        << f.SentRequests().join(" / ").toStdString();
    EXPECT_EQ(f.sim.Model().State().modeWord, 3);
    QFile ini(f.state.iniPath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The key must be missing altogether: a stored 0 would look like a mode that had really been
    // read.
    EXPECT_FALSE(ini.readAll().contains("OldDousaMode"));
}

TEST(UpdaterStartup, AcceptedOfferRunsTheBoardInUsbModeAndTheCloseOnlyRestarts) {
    // The board ignores its first two requests and answers afterwards, so the first check fails
    // but the start-up can go on once the offer is accepted.
    UpdaterFixture f(UpdaterFixture::SilentAtFirstCheck());
    Updater& u = f.StartAcceptingUsbOffer();
    EXPECT_EQ(f.closeRequests, 0);
    EXPECT_EQ(f.state.usbModeFlag, 1);
    EXPECT_TRUE(f.boxes.shown[0].text.contains(
        "(ソフト終了時に手動で動作モードを再選択する必要があります。)"));
    f.ClearSent();
    u.Close();
    // The original mode was never read, so there is none to write back. The close sends the
    // restart alone, and the second box tells the user about setting the mode again.
    EXPECT_EQ(f.SentRequests(), QStringList{"0A"});
    ASSERT_EQ(f.boxes.shown.size(), 2u);
    EXPECT_EQ(f.boxes.shown[1].caption, "動作モードの再設定");
    EXPECT_EQ(f.boxes.shown[1].icon, MessageBoxes::Icon::Information);
}

// `message` is both the expected text and the switch between the accepting and the refusing
// checks.
struct RomCase {
    const char* rom;
    const char* message;  // null: accepted
};

class UpdaterRomRule : public ::testing::TestWithParam<RomCase> {};

TEST_P(UpdaterRomRule, AcceptsOrRefusesWithTheRightMessage) {
    sim::Scenario s;
    s.romVersion = GetParam().rom;
    UpdaterFixture f(s);
    f.Make().RunStartup();
    if (GetParam().message == nullptr) {
        EXPECT_EQ(f.closeRequests, 0);
        EXPECT_TRUE(f.boxes.shown.empty());
        // An accepted version has no box to look at, so the checks below would not apply.
        return;
    }
    EXPECT_EQ(f.closeRequests, 1);
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text, QString::fromUtf8(GetParam().message));
    EXPECT_EQ(f.boxes.shown[0].caption, "エラー");
}

// A version with the accepted ending but a leading 2 is refused as a wrong ROM version, while a
// different or missing ending is refused as a wrong board. 1234QVB00 passes, so the rule is not a
// list of known versions. The rows are named by index because an empty version cannot be a test
// name.
INSTANTIATE_TEST_SUITE_P(
    Versions, UpdaterRomRule,
    ::testing::Values(
        RomCase{"1050QVB00", nullptr}, RomCase{"1234QVB00", nullptr},
        RomCase{"2050QVB00",
                "対応外のROMバージョンです。\n\n対応するROMバージョンのツールをお使いください。"},
        RomCase{"1050QVB01",
                "対応外のI/Fボードです。\n\nお使いのI/Fボード対応のツールをお使いください。"},
        RomCase{"1050",
                "対応外のI/Fボードです。\n\nお使いのI/Fボード対応のツールをお使いください。"},
        RomCase{"", "対応外のI/Fボードです。\n\nお使いのI/Fボード対応のツールをお使いください。"}),
    [](const auto& info) { return "rom_" + std::to_string(info.index); });

// `selectModel` is the setting that picks the rule, `model` the name the board reports.
struct ModelCase {
    int selectModel;
    const char* model;
    bool accepted;
};

class UpdaterModelRule : public ::testing::TestWithParam<ModelCase> {};

TEST_P(UpdaterModelRule, SelectModelDecides) {
    sim::Scenario s;
    s.modelName = GetParam().model;
    UpdaterFixture f(s);
    f.state.settings.acceptedModel = GetParam().selectModel;
    f.Make().RunStartup();
    // Compares two truths, so a row fails both when a good model is refused and when a bad one is
    // let through.
    EXPECT_EQ(f.closeRequests == 0, GetParam().accepted);
    if (!GetParam().accepted) {
        EXPECT_EQ(f.boxes.shown.at(0).text, kUnsupportedBoard);
    }
}

// Setting 1 takes a name with more text after MX-RT01, and setting 0 one with text before MX-RT02,
// so neither rule compares whole names. Each refuses the other's model. Setting 2 accepts even an
// empty name.
INSTANTIATE_TEST_SUITE_P(Models, UpdaterModelRule,
                         ::testing::Values(ModelCase{1, "MX-RT01-EXTRA", true},
                                           ModelCase{1, "MX-RT02", false},
                                           ModelCase{0, "PL7 MX-RT02", true},
                                           ModelCase{0, "MX-RT01", false}, ModelCase{2, "", true}),
                         [](const auto& info) { return "model_" + std::to_string(info.index); });

TEST(UpdaterStartup, MissingUploaderOpensTheSelectionAndGivingUpCloses) {
    UpdaterFixture f;
    f.state.settings.espOtaPath.clear();
    // On Windows the fixture's uploader is the one beside the program.
    ASSERT_TRUE(QFile::remove(f.espotaPath));
    // Cancelling the selection raises the question whether to abort; the Yes queued below is the
    // answer that ends the start-up.
    f.espotaDialog.ok = false;
    f.boxes.answers = {MessageBoxes::Answer::Yes};  // "中止しますか" -> yes
    f.Make().RunStartup();
    EXPECT_EQ(f.closeRequests, 1);
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].caption, "ファームウェア書き込みの中止");
}

TEST(UpdaterStartup, SpeedAndParityComeBackFromTheDialog) {
    UpdaterFixture f;
    f.state.settings.comSpeedCode = 9;
    f.state.settings.parityCode = 2;
    // Overrides the preselected entry when the dialog runs, as a user choosing COM1 would. The
    // stored port number must then become 1.
    f.comDialog.pick = 0;
    Updater& u = f.Make();
    u.RunStartup();
    // The parity goes into the dialog from the settings and is read back from it, so 2 must
    // survive both directions.
    EXPECT_EQ(f.comDialog.parity, 2);
    EXPECT_EQ(f.state.settings.comPort, 1);
    EXPECT_EQ(f.state.settings.parityCode, 2);
}

struct ComNameCase {
    const char* entry;
    int comPort;
};

class UpdaterComName : public ::testing::TestWithParam<ComNameCase> {};

// Windows port names ignore case: any spelling of COMn sets the number, keeps
// no device name beside it, and is preselected again at the next start.
TEST_P(UpdaterComName, SetsComPortWhateverTheCase) {
    UpdaterFixture f;
    f.ports.ports = {{"COM1", "x"}, {GetParam().entry, "USB Serial Device"}};
    // A device name left from an earlier run. Choosing a COMn entry has to clear it, or number and
    // name would point to different ports.
    f.state.settings.comPortDevice = "/dev/ttyUSB0";
    f.comDialog.pick = 1;
    f.Make().RunStartup();
    EXPECT_EQ(f.state.settings.comPort, GetParam().comPort);
    EXPECT_TRUE(f.state.settings.comPortDevice.isEmpty());

    // A fresh fixture stands for the next start. Only the number is carried over, not the
    // spelling, so entry "com5" has to be found again from 5 alone.
    UpdaterFixture next;
    next.ports.ports = f.ports.ports;
    next.state.settings.comPort = GetParam().comPort;
    next.Make().RunStartup();
    EXPECT_EQ(next.comDialog.chosen, 1);
}

// The spellings contain only letters and digits, so they can serve as test names directly.
INSTANTIATE_TEST_SUITE_P(Spellings, UpdaterComName,
                         ::testing::Values(ComNameCase{"COM5", 5}, ComNameCase{"com5", 5},
                                           ComNameCase{"Com12", 12}),
                         [](const auto& info) { return std::string(info.param.entry); });

TEST(UpdaterStartup, LinuxDeviceNameIsKeptAndPreselectedNextTime) {
    UpdaterFixture f;
    f.ports.ports = {{"COM1", "x"}, {"/dev/pts/7", "pty"}};
    f.state.settings.comPortDevice = "/dev/pts/7";
    Updater& u = f.Make();
    u.RunStartup();
    // The entry shows the device name with its description in brackets. COM1 is listed first, yet
    // the stored device name decides the selection.
    EXPECT_EQ(f.comDialog.EntryText(f.comDialog.chosen), "/dev/pts/7(pty)");
    EXPECT_EQ(f.state.settings.comPortDevice, "/dev/pts/7");
    // The number stands at 1 beside the device name and would match COM1 in this list, so the name
    // must win over it.
    EXPECT_EQ(f.state.settings.comPort, 1);
    EXPECT_EQ(f.closeRequests, 0);
}

}  // namespace
}  // namespace qvb
