/*
 * Carries the program's settings between section "Option" of the ini file and a Settings value,
 * with one key table driving both directions. Loading starts from the defaults, overlays what the
 * file holds and notes numbers outside their range in the refused list. Saving reads the file
 * afresh, changes only the lines the program owns and replaces the file in one step. The Settings
 * handed to the save must descend from the loaded one: its refused list and too-large flag decide
 * which lines, or whether the file at all, may be written. The path functions choose where the
 * file lives.
 */
#include "settings/settings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <variant>

#include "core/private_files.h"
#include "qvb/build_defaults.h"
#include "settings/ini_file.h"

namespace qvb {

namespace {

const QString kOption = QStringLiteral("Option");

// ReadOnly keys are loaded but skipped by the save, so their lines stay as the user wrote them.
// WriteOnly keys are skipped by the load, so the member holds its default until SaveSettings fills
// it.
enum class Use { ReadWrite, ReadOnly, WriteOnly };

// The values a setting can work with; outside them the default is used.
// A code whose every value has a meaning (ComSpeed, Parity, UseUSB,
// SelectModel, binPath_Mode ...) has no range.
struct Range {
    // Both ends are accepted: with kTcpPort, 65535 is used and 65536 is refused.
    int min;
    int max;
    const char* unit = "";  // as the refusal writes it after a number
};
constexpr Range kTimeoutMs{500, 600000, "ms"};
constexpr Range kTcpPort{1, 65535};
constexpr Range kComPort{1, 256};

// The type held in member decides whether a key is handled as a number or as text. The range is
// looked at for numbers only; on a text key it would have no effect.
struct Key {
    const char* name;
    std::variant<int Settings::*, QString Settings::*> member;
    Use use;
    std::optional<Range> range = std::nullopt;
};

// Every key in the order LoadSettings reads it; the save writes the same
// table, skipping what is only kept, so the two orders cannot drift apart.
const Key kKeys[] = {
    {"ComPort", &Settings::comPort, Use::ReadWrite, kComPort},
    {"ComSpeed", &Settings::comSpeedCode, Use::ReadWrite},
    {"Parity", &Settings::parityCode, Use::ReadWrite},
    {"UseUSB", &Settings::linkTypeCode, Use::ReadWrite},
    {"TCPPort", &Settings::listenPort, Use::ReadWrite, kTcpPort},
    {"fTCPServer", &Settings::tcpServer, Use::ReadWrite},
    {"TCPServPort", &Settings::readerPort, Use::ReadWrite, kTcpPort},
    {"TCPServAddr", &Settings::readerAddress, Use::ReadWrite},
    {"fNoVerCheck", &Settings::skipModeRestore, Use::ReadWrite},
    {"SPISpeed", &Settings::spiSpeed, Use::ReadWrite},
    {"SPIMode", &Settings::spiMode, Use::ReadWrite},
    {"ProgMode", &Settings::progMode, Use::ReadWrite},
    {"UploadSpeed", &Settings::uploadSpeed, Use::ReadWrite},
    {"fProgFile2", &Settings::writeProgFile2, Use::ReadOnly},
    {"fWrSpiffs", &Settings::writeSpiffs, Use::ReadOnly},
    {"App_ESPTool", &Settings::espToolPath, Use::ReadOnly},
    {"App_ESPOta", &Settings::espOtaPath, Use::ReadWrite},
    {"PartitionTables", &Settings::partitionTables, Use::ReadOnly},
    {"ProgFile1", &Settings::progFile1, Use::ReadOnly},
    {"ProgFile2", &Settings::progFile2, Use::ReadOnly},
    {"SpiffsFile", &Settings::spiffsFile, Use::ReadOnly},
    {"ProgAddr1", &Settings::progAddr1, Use::ReadWrite},
    {"ProgAddr2", &Settings::progAddr2, Use::ReadWrite},
    {"SpiffSOffset", &Settings::spiffsOffset, Use::ReadWrite},
    {"CONECT_WAIT_TIME", &Settings::connectWaitMs, Use::ReadWrite, kTimeoutMs},
    {"Prog_WAIT_TIME", &Settings::uploadWaitMs, Use::ReadWrite, kTimeoutMs},
    {"fBoot", &Settings::writeBootloader, Use::ReadWrite},
    {"CHK_QVB_TIME", &Settings::boardWaitMs, Use::ReadWrite, kTimeoutMs},
    {"OldDousaMode", &Settings::startModeBits, Use::WriteOnly},
    {"SelectModel", &Settings::acceptedModel, Use::ReadWrite},
    {"binPath_Mode", &Settings::firmwareFolderMode, Use::ReadWrite},
    {"USBWait_Mode", &Settings::usbWaitMode, Use::ReadWrite},
    {"USBchange", &Settings::switchToUsbMode, Use::ReadWrite},
    {"ComPortName", &Settings::comPortDevice, Use::ReadWrite},
    {"OTAPassword", &Settings::otaPassword, Use::ReadOnly},
    {"APPassword", &Settings::apPassword, Use::ReadOnly},
    {"EspotaURL", &Settings::espotaUrl, Use::ReadOnly},
    {"OtaHostPort", &Settings::otaHostPort, Use::ReadOnly},
    {"TCPListenAddr", &Settings::listenAddress, Use::ReadOnly},
    {"TCPPeerAddr", &Settings::peerAddress, Use::ReadOnly},
};

// The value the member holds on entry serves as the default, so defaults must be in place before
// this runs. TCPPort=70000 leaves listenPort at 3335 and adds a Refused entry with found "70000",
// used 3335, min 1 and max 65535. Text that is no number comes back as the default, passes the
// range and is not reported.
void LoadKey(const IniFile& ini, const Key& key, Settings& s) {
    const QString name = QLatin1String(key.name);
    if (auto* m = std::get_if<int Settings::*>(&key.member)) {
        const int def = s.*(*m);
        const int value = ini.ReadInteger(kOption, name, def);
        if (key.range && (value < key.range->min || value > key.range->max)) {
            // The text is read again as a string so that the message shows what stands in the
            // file, such as a hexadecimal spelling, and not the parsed number.
            s.refused.append({name, ini.ReadString(kOption, name, QString()), def, key.range->min,
                              key.range->max, QLatin1String(key.range->unit)});
            return;
        }
        s.*(*m) = value;
    } else {
        auto text = std::get<QString Settings::*>(key.member);
        s.*text = ini.ReadString(kOption, name, s.*text);
    }
}

// True while a refused number still has the default that replaced it. After TCPPort=70000 was
// loaded as 3335, a save with 3335 leaves the line at 70000, while a save with 4000 writes 4000.
// Text keys are never refused at load, so they give false.
bool KeptAsFound(const Key& key, const Settings& s) {
    const QString name = QLatin1String(key.name);
    const auto* m = std::get_if<int Settings::*>(&key.member);
    return m && std::any_of(s.refused.cbegin(), s.refused.cend(), [&](const Settings::Refused& r) {
               return r.key == name && r.used == s.*(*m);
           });
}

bool HasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// The setting as the user meets it on screen, where the program sets it.
QString SettingTitle(const QString& key) {
    if (key == QStringLiteral("App_ESPOta")) {
        return QStringLiteral("実行ファイルの場所");
    }
    if (key == QStringLiteral("ComPortName")) {
        return QStringLiteral("COMポート");
    }
    // Other keys have no title here, so the message shows the key itself in both places, as for
    // TCPServAddr.
    return key;
}

void ShowLineBreakRefusal(const QString& key, MessageBoxes& boxes) {
    boxes.Error(
        QStringLiteral("設定「%1」（%2）の値に改行が含まれているため、この設定は保存しません。")
            .arg(SettingTitle(key), key),
        QStringLiteral("エラー"), MessageBoxes::Owner::None);
}

// A text with a line break is skipped after a message, and the caller goes on with the remaining
// keys; the save as a whole can still succeed.
void SaveKey(IniFile& ini, const Key& key, const Settings& s, MessageBoxes& boxes) {
    const QString name = QLatin1String(key.name);
    if (auto* m = std::get_if<int Settings::*>(&key.member)) {
        ini.WriteInteger(kOption, name, s.*(*m));
        return;
    }
    const QString& text = s.*std::get<QString Settings::*>(key.member);
    if (HasLineBreak(text)) {
        ShowLineBreakRefusal(name, boxes);
        return;
    }
    ini.WriteString(kOption, name, text);
}

void ShowSaveFailure(MessageBoxes& boxes) {
    boxes.Show({QStringLiteral(
                    "iniファイルの生成・更新に失敗しました。\n\nアクセス権限を確認してください。"),
                QStringLiteral("例外エラー"), MessageBoxes::Icon::Error, MessageBoxes::Buttons::Ok,
                MessageBoxes::Owner::None});
}

}  // namespace

QString RefusedSettingText(const Settings::Refused& refused, const QString& iniPath) {
    // A unit stands after its number with a space: "600000 ms".
    const QString unit = refused.unit.isEmpty() ? QString() : QLatin1Char(' ') + refused.unit;
    // Each single arg() fills the lowest placeholder left, so the calls must follow the numbers,
    // not the order in the sentence; %5 is filled in both places at once. The path comes last so
    // that a percent sign in a folder name is not taken for a placeholder. For
    // CONECT_WAIT_TIME=100 the range reads "500～600000 ms" and the default "15000 ms".
    return QStringLiteral(
               "設定値が範囲外です: %1=%2（有効範囲%3～%4%5）。既定値%6%5を使用します"
               "（設定ファイル: %7）。")
        .arg(refused.key, refused.found)
        .arg(refused.min)
        .arg(refused.max)
        .arg(unit)
        .arg(refused.used)
        .arg(QDir::toNativeSeparators(iniPath));
}

// Only the last suffix is dropped: "C:/Tools/a.b.exe" gives "C:/Tools/QVBVerUPTool/a.b.ini".
// Without a slash lastIndexOf gives -1, the folder part is empty and the result is a relative
// path.
QString IniPathBesideProgram(const QString& programPath) {
    const QString path = QDir::fromNativeSeparators(programPath);
    const QFileInfo program(path);
    const QString base =
        program.suffix().isEmpty()
            ? program.fileName()
            : program.fileName().left(program.fileName().size() - program.suffix().size() - 1);
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("QVBVerUPTool/") +
           base + QStringLiteral(".ini");
}

// Takes the file name from IniPathBesideProgram, so the name is the same in either folder.
QString IniPathIn(const QString& folder, const QString& programPath) {
    return folder + QLatin1Char('/') + QFileInfo(IniPathBesideProgram(programPath)).fileName();
}

QString MakeIniPath(const QString& programPath, const QString& fallbackFolder) {
    const QFileInfo beside(IniPathBesideProgram(programPath));
    // An existing folder is kept even when it is read-only: then the save
    // fails and says so, as it always did.
    if (!MakePrivateFolder(beside.path()) && !fallbackFolder.isEmpty()) {
        MakePrivateFolder(fallbackFolder);  // a failure shows up later, when the save fails
        return IniPathIn(fallbackFolder, programPath);
    }
    // Also reached when the folder could not be made and no fallback was given; the save then
    // reports the failure.
    return beside.filePath();
}

Settings LoadSettings(const QString& iniPath) {
    Settings s;
    // These must be set before the key loop, because LoadKey keeps the member's present value for
    // a key the file lacks.
    s.otaPassword = QString::fromUtf8(build::kDefaultOtaPassword);
    s.apPassword = QString::fromUtf8(build::kDefaultApPassword);
    s.espotaUrl = QString::fromUtf8(build::kEspotaDownloadUrl);
    const IniFile ini(iniPath);
    s.fileTooLarge = ini.IsTooLarge();
    for (const Key& key : kKeys) {
        if (key.use != Use::WriteOnly) {
            LoadKey(ini, key, s);
        }
    }
    return s;
}

bool SaveSettings(const QString& iniPath, const Settings& in, std::optional<uint16_t> savedMode,
                  MessageBoxes& boxes) {
    if (in.fileTooLarge) {
        return false;  // told at the start; the file was never read
    }
    // The attribute is tested separately because UpdateFile goes through a temporary file, and on
    // Unix renaming over a file needs rights on the folder, not on the file.
    if (IsReadOnlyFile(iniPath) || !EnsureFileExists(iniPath)) {
        ShowSaveFailure(boxes);
        return false;
    }
    // Read again rather than kept from the load, so that edits made to other lines while the
    // program ran survive.
    IniFile ini(iniPath);
    if (!ini.IsLoaded()) {
        return false;
    }
    Settings s = in;
    // Keeps the lowest three bits: a mode word of 0x1D gives 5. The 0 used without a mode never
    // reaches the file, since unknownMode below skips that key.
    s.startModeBits = savedMode.value_or(0) & 7;
    for (const Key& key : kKeys) {
        // The key is recognised by its name, so renaming it in kKeys means changing it here too.
        const bool unknownMode = !savedMode && QLatin1String(key.name) == "OldDousaMode";
        if (key.use != Use::ReadOnly && !unknownMode && !KeptAsFound(key, s)) {
            SaveKey(ini, key, s, boxes);
        }
    }
    // Until here the changes exist only in memory; a failure loses all of them together and never
    // leaves a half-written file.
    if (!ini.UpdateFile()) {
        // A full disk or a vanished folder: the file on disk is untouched, but
        // the user must know this run's choices were not kept.
        ShowSaveFailure(boxes);
        return false;
    }
    return true;
}

}  // namespace qvb
