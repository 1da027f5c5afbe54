/*
 * These tests run SetBoardParameters on a simulated board with a scripted dialog in the user's
 * place. ParameterSetting prepares the board and the in-memory parameters. Its Run hands an edit
 * and an answer to the dialog and returns the function's result. The checks then compare what the
 * dialog was loaded with, the requests that went out, what the board model stores, the values left
 * in memory and the log lines. Memory and board are checked apart because a failed write leaves
 * them different.
 */
#include "board/parameter_setting.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <functional>
#include <vector>

#include "board/credential_limit.h"
#include "core/byte_text.h"
#include "link/frame.h"
#include "tests/support/board_fixture.h"

namespace qvb {
namespace {

using test::BoardFixture;
using Edit = std::function<void(ConfigDialogValues&)>;

// The verdict that ends a confirmed run, after the "OK" or "NG" lines of the single writes. A
// cancelled run logs neither verdict.
const QString kOkSetting = QStringLiteral("OK: 設定");
const QString kNgSetting = QStringLiteral("NG: 設定");

// The settings dialog as a script: keeps what it was loaded with, applies the
// user's edits and answers OK or Cancel. It edits even when cancelled, so a
// caller that took values back after a cancel would show it.
class ScriptedDialog final : public ConfigDialogPort {
public:
    // The copy into loaded must come before the edit, or the tests would see their own changes
    // instead of what the caller passed in.
    bool Run(ConfigDialogValues& inOut) override {
        ++runs;
        loaded = inOut;
        // Tests pass {} for "no changes". Calling an empty std::function would throw, so it is
        // skipped.
        if (edit) {
            edit(inOut);
        }
        return answerOk;
    }

    Edit edit;
    bool answerOk = true;
    int runs = 0;
    ConfigDialogValues loaded;
};

// The simulated board after the start-up read of its network parameters,
// with diagnostic logging on and the record of sent frames emptied.
struct ParameterSetting {
    // With readAtStart false the test does the first read itself or does without one. That matters
    // when the read must be captured, or when the scenario counts requests from the very first.
    explicit ParameterSetting(sim::Scenario scenario = {}, bool readAtStart = true)
        : f(std::move(scenario)) {
        f.CreateEngine();
        if (readAtStart) {
            EXPECT_TRUE(f.board.ReadNetworkParameters(2000));
        }
        // Logging, clearing and the observer come after the read, so its traffic does not show up
        // in the counts and line lists that the tests compare exactly.
        f.log.fDiagLog = 1;
        f.ClearSent();
        f.logPane.Clear();
        // The observer holds this, so the object must stay where it was built. A moved or copied
        // one would still fill the old object's frames.
        f.sim.Model().SetFrameObserver(
            [this](const QByteArray& frame, bool) { frames.push_back(frame); });
    }

    // Returns false for a cancel as well as for a failed write. The dialog is kept between calls:
    // runs adds up, while loaded is replaced each time.
    bool Run(Edit edit, bool ok = true) {
        dialog.edit = std::move(edit);
        dialog.answerOk = ok;
        return SetBoardParameters(f.ctx, f.board, dialog);
    }

    // A copy of the block as the board holds it. The tests below rely on this layout: flags at 0,
    // mask at 1 to 4, port at 5 and 6, address at 7 to 10, with numbers low byte first.
    QByteArray StoredBlock() {
        const auto& block = f.sim.Model().State().tcpIpBlock;
        return QByteArray(reinterpret_cast<const char*>(block.data()),
                          static_cast<int>(block.size()));
    }
    const QStringList& Lines() const { return f.logPane.Lines(); }

    BoardFixture f;
    ScriptedDialog dialog;
    std::vector<QByteArray> frames;  // as the board received them
};

// Pairs of digits with single spaces and none at the end, the form in which SentRequests lists a
// request.
QString Hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

TEST(ParameterSetting, DialogShowsTheWriterSettingsAndTheBoardsParameters) {
    ParameterSetting p;
    Settings& s = p.f.state.settings;
    // Any value but 0 must show as a checked box, so 2 is expected back as true.
    s.writeSpiffs = 2;
    s.espToolPath = "C:\\esp\\esptool.exe";
    s.espOtaPath = "C:\\esp\\espota.exe";
    s.partitionTables = "C:\\esp\\partitions.csv";
    s.spiffsOffset = 0x290000;
    s.spiSpeed = 0;
    s.spiMode = 3;
    s.uploadSpeed = 4;
    // Cancel is enough here, since only the values loaded into the dialog are compared.
    p.Run({}, false);

    ConfigDialogValues expected;
    expected.writeSpiffs = true;
    expected.espToolPath = s.espToolPath;
    expected.espOtaPath = s.espOtaPath;
    expected.partitionTables = s.partitionTables;
    expected.spiffsOffset = 0x290000;
    expected.spiSpeed = 0;
    expected.spiMode = 3;
    expected.uploadSpeed = 4;
    expected.ssid = "QVB-LAN";
    expected.password = "qvb-lan-pass";
    expected.ipOctets = {192, 168, 0, 10};
    expected.tcpPort = 9004;
    expected.maskOctets = {255, 255, 255, 0};
    expected.apMode = true;
    expected.dhcpIndex = 0;
    EXPECT_EQ(p.dialog.loaded, expected);
}

TEST(ParameterSetting, DhcpChoiceAndApModeFollowTheFlags) {
    struct Case {
        uint8_t flags;
        int dhcpIndex;
    };
    // Bit 0x20 alone selects index 1: 0x7F contains it, 0x40 does not. The flags are changed in
    // memory after the read, so the dialog is filled from memory and not from a new read.
    for (const Case c : {Case{0x00, 0}, Case{0x20, 1}, Case{0x40, 0}, Case{0x7F, 1}}) {
        ParameterSetting p;
        p.f.state.NetParam.NetFlags = c.flags;
        p.Run({}, false);
        EXPECT_EQ(p.dialog.loaded.dhcpIndex, c.dhcpIndex) << int(c.flags);
        EXPECT_TRUE(p.dialog.loaded.apMode) << int(c.flags);  // the box is always checked
    }
}

// This holds only because the flags read from the board already contain 0x40. The AP box is always
// loaded checked, so without that bit a plain OK would count as a change, as
// BoardWithoutApModeGetsItSetOnOk shows.
TEST(ParameterSetting, OkWithoutChangesSendsNothing) {
    ParameterSetting p;
    const BoardNetworkParams before = p.f.state.NetParam;
    EXPECT_TRUE(p.Run({}));
    EXPECT_TRUE(p.f.SentRequests().isEmpty());
    EXPECT_EQ(p.Lines(), QStringList{kOkSetting});
    EXPECT_EQ(EncodeTcpIpBlock(p.f.state.NetParam), EncodeTcpIpBlock(before));
}

TEST(ParameterSetting, WriterSettingsAreTakenBackWithoutABoardWrite) {
    ParameterSetting p;
    EXPECT_TRUE(p.Run([](ConfigDialogValues& v) {
        v.writeSpiffs = true;
        v.espToolPath = "/opt/esptool";
        v.espOtaPath = "/opt/espota.py";
        v.partitionTables = "/opt/parts.csv";
        v.spiffsOffset = -1;  // the hex edit's 0xFFFFFFFF
        v.spiSpeed = 1;
        v.spiMode = 2;
        v.uploadSpeed = 5;
    }));
    // A reference, so the check after the second run sees the new value.
    const Settings& s = p.f.state.settings;
    EXPECT_EQ(s.writeSpiffs, 1);
    EXPECT_EQ(s.espToolPath, "/opt/esptool");
    EXPECT_EQ(s.espOtaPath, "/opt/espota.py");
    EXPECT_EQ(s.partitionTables, "/opt/parts.csv");
    EXPECT_EQ(s.spiffsOffset, -1);
    EXPECT_EQ(s.spiSpeed, 1);
    EXPECT_EQ(s.spiMode, 2);
    EXPECT_EQ(s.uploadSpeed, 5);
    EXPECT_TRUE(p.f.SentRequests().isEmpty());

    // The second run covers the way back: a cleared box must store 0 over the 1 from the first
    // run.
    EXPECT_TRUE(p.Run([](ConfigDialogValues& v) { v.writeSpiffs = false; }));
    EXPECT_EQ(s.writeSpiffs, 0);
}

TEST(ParameterSetting, CancelTakesNothingBackAndSendsNothing) {
    ParameterSetting p;
    const Settings settingsBefore = p.f.state.settings;
    const BoardNetworkParams netBefore = p.f.state.NetParam;
    EXPECT_FALSE(p.Run(
        [](ConfigDialogValues& v) {
            v.espOtaPath = "/elsewhere/espota";
            v.ssid = "other";
            v.password = "other-pass";
            v.ipOctets = {10, 0, 0, 1};
            v.dhcpIndex = 1;
        },
        false));
    // Proves that the dialog did run and make its edits, so the unchanged values below are due to
    // the cancel.
    EXPECT_EQ(p.dialog.runs, 1);
    EXPECT_TRUE(p.f.SentRequests().isEmpty());
    EXPECT_TRUE(p.Lines().isEmpty());
    EXPECT_EQ(p.f.state.settings.espOtaPath, settingsBefore.espOtaPath);
    // A confirmed run copies the TCP port into listenPort, so a cancel has to leave this one alone
    // too.
    EXPECT_EQ(p.f.state.settings.listenPort, settingsBefore.listenPort);
    EXPECT_EQ(p.f.state.NetParam.SSID, netBefore.SSID);
    EXPECT_EQ(p.f.state.NetParam.Password, netBefore.Password);
    EXPECT_EQ(EncodeTcpIpBlock(p.f.state.NetParam), EncodeTcpIpBlock(netBefore));
}

// A change to either credential sends both, 04 02 with the SSID and then 04 03 with the password,
// the unchanged one included. Clearing a field is a change like any other and sends a request with
// no text after the two command bytes.
TEST(ParameterSetting, ChangedCredentialsWriteSsidThenPassword) {
    struct Case {
        const char* name;
        Edit edit;
        QString ssid;
        QString password;
    };
    const std::vector<Case> cases = {
        {"password only", [](ConfigDialogValues& v) { v.password = "new-pass"; }, "QVB-LAN",
         "new-pass"},
        {"ssid only", [](ConfigDialogValues& v) { v.ssid = "Other-LAN"; }, "Other-LAN",
         "qvb-lan-pass"},
        {"both emptied",
         [](ConfigDialogValues& v) {
             v.ssid.clear();
             v.password.clear();
         },
         "", ""},
        {"longest that fits",
         [](ConfigDialogValues& v) { v.ssid = QString(kMaxCredentialBytes, u'S'); },
         QString(kMaxCredentialBytes, u'S'), "qvb-lan-pass"},
        {"system code page", [](ConfigDialogValues& v) { v.ssid = QStringLiteral("無線LAN"); },
         QStringLiteral("無線LAN"), "qvb-lan-pass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterSetting p;
        EXPECT_TRUE(p.Run(c.edit));
        // The board gets system code page bytes while memory keeps the QString. Sizes must
        // therefore be taken from the bytes: with UTF-8 as the code page, the five characters of
        // "無線LAN" are 9 bytes.
        const QByteArray ssid = ToSystemCodePage(c.ssid);
        const QByteArray password = ToSystemCodePage(c.password);
        EXPECT_EQ(p.f.SentRequests(), (QStringList{Hex(QByteArray::fromHex("0402") + ssid),
                                                   Hex(QByteArray::fromHex("0403") + password)}));
        ASSERT_EQ(p.frames.size(), 2u);
        // The 9 are two command bytes and 7 bytes of framing, so the 7 bytes of "QVB-LAN" travel
        // in a frame of 16.
        EXPECT_EQ(p.frames[0].size(), ssid.size() + 9);  // no terminator
        EXPECT_EQ(p.f.sim.Model().State().ssid, ssid);
        EXPECT_EQ(p.f.sim.Model().State().password, password);
        EXPECT_EQ(p.f.state.NetParam.SSID, c.ssid);
        EXPECT_EQ(p.f.state.NetParam.Password, c.password);
        // One "OK" for each write, then the verdict.
        EXPECT_EQ(p.Lines(), (QStringList{"OK", "OK", kOkSetting}));
    }
}

// Everything the console mirrors print while it lives, every category on.
class MirrorCapture {
public:
    // Only one capture should live at a time. The previous handler is saved for the destructor and
    // not called meanwhile, so messages go to the list alone.
    MirrorCapture() {
        QLoggingCategory::setFilterRules(QStringLiteral("qvb.*=true"));
        previous_ = qInstallMessageHandler(&MirrorCapture::Handle);
    }
    ~MirrorCapture() {
        // Handler and filter rules are global to the process. Left in place, they would affect the
        // tests that run later.
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
    }
    // Static because a Qt message handler is a plain function without an object. The list
    // therefore outlives the capture and must be cleared before a new one starts.
    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext& context, const QString& text) {
        Lines() << QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
    }
    QtMessageHandler previous_;
};

TEST(ParameterSetting, PasswordNeverReachesTheLogOrTheMirrorsWithEveryDebugSwitchOn) {
    // No read at the start: the read answer carries the old password and has to pass through the
    // log and mirrors while they are being watched.
    ParameterSetting p({}, false);
    p.f.engine->fDebugLog = 1;
    p.f.engine->fRxTrace = 1;
    const QByteArray old = p.f.sim.Model().State().password;
    // Every text contains the empty string, so an empty password would make the checks below fail
    // for no reason.
    ASSERT_FALSE(old.isEmpty());
    const QString secret = QStringLiteral("Sup3r-Secret");
    MirrorCapture::Lines().clear();
    {
        MirrorCapture mirrors;
        // The read answers with the board's password, the write sends the new one.
        EXPECT_TRUE(p.f.board.ReadNetworkParameters(2000));
        EXPECT_TRUE(p.Run([&](ConfigDialogValues& v) { v.password = secret; }));
    }
    EXPECT_TRUE(p.Lines().join('\n').contains("03 03 redacted"));
    // The new password must really have reached the board, or its absence from the log would prove
    // nothing. The "redacted" checks likewise show that both password frames were logged.
    ASSERT_EQ(p.f.sim.Model().State().password, secret.toLatin1());
    const QString mirrored = MirrorCapture::Lines().join('\n');
    EXPECT_TRUE(mirrored.contains("04 03 redacted")) << mirrored.toStdString();
    const QString log = p.Lines().join('\n');
    // Each password is searched for as plain text and as hex, in the log and in the mirrors.
    for (const QByteArray& password : {secret.toLatin1(), old}) {
        SCOPED_TRACE(password.toStdString());
        for (const QString& seen : {log, mirrored}) {
            EXPECT_FALSE(seen.contains(QString::fromLatin1(password)));
            EXPECT_FALSE(seen.contains(Hex(password)));
            // HexDump ends with a space. Trimming it lets the search also match where a line ends
            // right after the last digit.
            EXPECT_FALSE(seen.contains(HexDump(password).trimmed()));
        }
    }
    // The SSID frame before it is dumped as every request is.
    EXPECT_TRUE(log.contains(
        HexDump(link::BuildRequest(0, QByteArray::fromHex("0402") + QByteArray("QVB-LAN")))));
}

TEST(ParameterSetting, DhcpFlipSendsOneBlockWithOnlyThatBitChanged) {
    for (const int dhcp : {1, 0}) {
        SCOPED_TRACE(dhcp);
        ParameterSetting p;
        // Start from the opposite choice: 0x40 has bit 0x20 clear, 0x60 has it set. Bit 0x40 is
        // present in both, so the checked AP box adds no second change.
        p.f.state.NetParam.NetFlags = static_cast<uint8_t>(dhcp ? 0x40 : 0x60);
        // Taken before the run, because a confirmed dialog changes NetParam itself.
        const QByteArray asRead = EncodeTcpIpBlock(p.f.state.NetParam);
        EXPECT_TRUE(p.Run([dhcp](ConfigDialogValues& v) { v.dhcpIndex = dhcp; }));

        ASSERT_EQ(p.frames.size(), 1u);
        const QByteArray& frame = p.frames[0];
        EXPECT_EQ(frame.size(), 34);
        // The length byte counts the two command bytes and the 25 bytes of the block. With 7 bytes
        // of framing that makes the 34 above.
        EXPECT_EQ(static_cast<uint8_t>(frame[3]), 27);
        EXPECT_EQ(frame.mid(4, 2), QByteArray::fromHex("0404"));
        QByteArray expected = asRead;
        // 0x40 becomes 0x60 and 0x60 becomes 0x40, and every other byte must stay as it was read.
        expected[0] = static_cast<char>(asRead[0] ^ 0x20);
        EXPECT_EQ(frame.mid(6, kTcpIpBlockSize), expected);
        EXPECT_EQ(p.StoredBlock(), expected);
        EXPECT_EQ(p.Lines(), (QStringList{"OK", kOkSetting}));
    }
}

TEST(ParameterSetting, EnteredAddressTravelsLowOctetFirst) {
    ParameterSetting p;
    EXPECT_TRUE(p.Run([](ConfigDialogValues& v) { v.ipOctets = {10, 1, 2, 3}; }));
    EXPECT_EQ(p.StoredBlock().mid(7, 4), QByteArray::fromHex("0302010A"));

    // Compared with what the first run left in memory, not with the start.
    EXPECT_TRUE(p.Run([](ConfigDialogValues& v) { v.ipOctets = {192, 168, 0, 10}; }));
    EXPECT_EQ(p.dialog.loaded.ipOctets, (std::array<uint8_t, 4>{10, 1, 2, 3}));
    EXPECT_EQ(p.StoredBlock().mid(7, 4), QByteArray::fromHex("0A00A8C0"));
    EXPECT_EQ(p.f.state.NetParam.IpAddr, 0xC0A8000Au);
    // One block for each run. The second run enters the address the board started with, so a
    // comparison with the start would have sent nothing.
    EXPECT_EQ(p.frames.size(), 2u);
}

TEST(ParameterSetting, EachNetworkFieldAloneTriggersTheBlockWrite) {
    struct Case {
        const char* name;
        Edit edit;
        int offset;         // of the changed bytes in the block
        QByteArray stored;  // what the board then holds there
    };
    // Each case starts from a new board and changes one field. Port 3335 is 0x0D07 and is stored
    // as 07 0D. Turning AP mode off takes the flags from 0x40 to 0x00.
    const std::vector<Case> cases = {
        {"port", [](ConfigDialogValues& v) { v.tcpPort = 3335; }, 5, QByteArray::fromHex("070D")},
        {"mask",
         [](ConfigDialogValues& v) {
             v.maskOctets = {255, 255, 0, 0};
         },
         1, QByteArray::fromHex("0000FFFF")},
        {"address", [](ConfigDialogValues& v) { v.ipOctets[3] = 11; }, 7,
         QByteArray::fromHex("0B00A8C0")},
        {"ap mode off", [](ConfigDialogValues& v) { v.apMode = false; }, 0,
         QByteArray::fromHex("00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterSetting p;
        EXPECT_TRUE(p.Run(c.edit));
        EXPECT_EQ(p.frames.size(), 1u);
        EXPECT_EQ(p.StoredBlock().mid(c.offset, c.stored.size()), c.stored);
        // The whole block is compared as well, so a write that disturbed a neighbouring field
        // would show.
        EXPECT_EQ(p.StoredBlock(), EncodeTcpIpBlock(p.f.state.NetParam));
    }
}

TEST(ParameterSetting, BoardWithoutApModeGetsItSetOnOk) {
    ParameterSetting p;
    p.f.state.NetParam.NetFlags = 0x0D;  // other bits are the board's own
    EXPECT_TRUE(p.Run({}));
    ASSERT_EQ(p.frames.size(), 1u);
    // 0x0D with 0x40 added is 0x4D. The user changed nothing; the checked AP box alone causes this
    // write.
    EXPECT_EQ(static_cast<uint8_t>(p.StoredBlock()[0]), 0x4D);
}

TEST(ParameterSetting, LinkSettingsFollowTheNewParametersBeforeTheWrite) {
    sim::Scenario s;
    // Only parameter writes are refused, so the read at the start still succeeds.
    s.nackFor[link::kSubWriteParam] = 0x44;
    ParameterSetting p(s);
    // A value that cannot come from the parameters shows below that the address was really
    // replaced.
    p.f.state.settings.readerAddress = "stale";
    const uint64_t start = p.f.host.ElapsedMs();
    EXPECT_FALSE(p.Run([](ConfigDialogValues& v) { v.tcpPort = 4000; }));
    // A NACK does not end the ack wait: the write runs to its time-out.
    EXPECT_EQ(p.f.host.ElapsedMs() - start, kParameterWriteTimeoutMs);
    // The refused write is not rolled back: memory and link settings keep the new port while the
    // board still has the old one.
    EXPECT_EQ(p.f.state.NetParam.TcpPort, 4000);
    EXPECT_EQ(p.f.state.settings.listenPort, 4000);
    EXPECT_EQ(p.f.state.settings.readerAddress, DottedAddress(p.f.state.NetParam.ServAddr));
    EXPECT_EQ(p.Lines(), (QStringList{"NG", kNgSetting}));
}

TEST(ParameterSetting, UnacknowledgedCredentialsKeepTheNewValuesInMemory) {
    sim::Scenario s;
    s.nackFor[link::kSubWriteParam] = 0x44;
    ParameterSetting p(s);
    const uint64_t start = p.f.host.ElapsedMs();
    EXPECT_FALSE(p.Run([](ConfigDialogValues& v) { v.password = "new-pass"; }));
    // Two full time-outs, because the password is still sent after the SSID has failed.
    EXPECT_EQ(p.f.host.ElapsedMs() - start, 2 * kParameterWriteTimeoutMs);
    EXPECT_EQ(p.f.SentRequests().size(), 2);
    EXPECT_EQ(p.f.state.NetParam.Password, "new-pass");
    EXPECT_EQ(p.f.sim.Model().State().password, QByteArray("qvb-lan-pass"));
    // The SSID write says nothing when it fails; the password write says "NG".
    EXPECT_EQ(p.Lines(), (QStringList{"NG", kNgSetting}));
}

TEST(ParameterSetting, FailedCredentialsAreNotHiddenByAGoodBlockWrite) {
    sim::Scenario s;
    // The count starts with the first request of all. A read at the start would use up one of the
    // two silences, hence the false below.
    s.silentFirstRequests = 2;  // the SSID and password writes
    ParameterSetting p(s, false);
    EXPECT_FALSE(p.Run([](ConfigDialogValues& v) {
        v.ssid = "LAN";
        v.tcpPort = 80;
    }));
    EXPECT_EQ(p.f.SentRequests().size(), 3);
    // Offset 5 holds the low byte of the port, and 80 fits into it.
    EXPECT_EQ(p.f.sim.Model().State().tcpIpBlock[5], 80);
    // "NG" is from the password, "OK" from the block. The later success must not turn the verdict
    // around.
    EXPECT_EQ(p.Lines(), (QStringList{"NG", "OK", kNgSetting}));
}

TEST(ParameterSetting, OversizedTextNeverBuildsAFrame) {
    // One byte above the limit, the counterpart of the "longest that fits" case.
    const QString tooLong(kMaxCredentialBytes + 1, u'x');
    for (const bool inSsid : {true, false}) {
        SCOPED_TRACE(inSsid);
        ParameterSetting p;
        EXPECT_FALSE(p.Run([&](ConfigDialogValues& v) {
            (inSsid ? v.ssid : v.password) = tooLong;
            v.tcpPort = 3335;  // the block still goes
        }));
        // A text that is too long in one field holds back both credentials, also the one that
        // would fit. The single request is the block.
        EXPECT_EQ(p.f.SentRequests().size(), 1);
        // value(0) gives an empty string for an empty list, so a missing request fails the check
        // instead of reading out of range.
        EXPECT_TRUE(p.f.SentRequests().value(0).startsWith("04 04"));
        EXPECT_EQ(p.f.sim.Model().State().ssid, QByteArray("QVB-LAN"));
        EXPECT_EQ(p.f.sim.Model().State().password, QByteArray("qvb-lan-pass"));
        EXPECT_EQ(p.Lines(), (QStringList{"NG", "OK", kNgSetting}));
    }
}

}  // namespace
}  // namespace qvb
