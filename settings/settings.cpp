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

enum class Use { ReadWrite, ReadOnly, WriteOnly };

// The values a setting can work with; outside them the default is used.
// A code whose every value has a meaning (ComSpeed, Parity, UseUSB,
// SelectModel, binPath_Mode ...) has no range.
struct Range {
    int min;
    int max;
};
constexpr Range kTimeoutMs{500, 600000};
constexpr Range kTcpPort{1, 65535};
constexpr Range kComPort{1, 256};

struct Key {
    const char* name;
    std::variant<int Settings::*, QString Settings::*> member;
    Use use;
    std::optional<Range> range = std::nullopt;
};

// Every key in the order LoadSettings reads it; the save writes the same
// table, skipping what is only kept, so the two orders cannot drift apart.
const Key kKeys[] = {
    {"ComPort", &Settings::ComPort, Use::ReadWrite, kComPort},
    {"ComSpeed", &Settings::ComSpeed, Use::ReadWrite},
    {"Parity", &Settings::Parity, Use::ReadWrite},
    {"UseUSB", &Settings::UseUSB, Use::ReadWrite},
    {"TCPPort", &Settings::TCPPort, Use::ReadWrite, kTcpPort},
    {"fTCPServer", &Settings::fTCPServer, Use::ReadWrite},
    {"TCPServPort", &Settings::TCPServPort, Use::ReadWrite, kTcpPort},
    {"TCPServAddr", &Settings::TCPServAddr, Use::ReadWrite},
    {"fNoVerCheck", &Settings::fNoVerCheck, Use::ReadWrite},
    {"SPISpeed", &Settings::SPISpeed, Use::ReadWrite},
    {"SPIMode", &Settings::SPIMode, Use::ReadWrite},
    {"ProgMode", &Settings::ProgMode, Use::ReadWrite},
    {"UploadSpeed", &Settings::UploadSpeed, Use::ReadWrite},
    {"fProgFile2", &Settings::fProgFile2, Use::ReadOnly},
    {"fWrSpiffs", &Settings::fWrSpiffs, Use::ReadOnly},
    {"App_ESPTool", &Settings::App_ESPTool, Use::ReadOnly},
    {"App_ESPOta", &Settings::App_ESPOta, Use::ReadWrite},
    {"PartitionTables", &Settings::PartitionTables, Use::ReadOnly},
    {"ProgFile1", &Settings::ProgFile1, Use::ReadOnly},
    {"ProgFile2", &Settings::ProgFile2, Use::ReadOnly},
    {"SpiffsFile", &Settings::SpiffsFile, Use::ReadOnly},
    {"ProgAddr1", &Settings::ProgAddr1, Use::ReadWrite},
    {"ProgAddr2", &Settings::ProgAddr2, Use::ReadWrite},
    {"SpiffSOffset", &Settings::SpiffSOffset, Use::ReadWrite},
    {"CONECT_WAIT_TIME", &Settings::CONECT_WAIT_TIME, Use::ReadWrite, kTimeoutMs},
    {"Prog_WAIT_TIME", &Settings::Prog_WAIT_TIME, Use::ReadWrite, kTimeoutMs},
    {"fBoot", &Settings::fBoot, Use::ReadWrite},
    {"CHK_QVB_TIME", &Settings::CHK_QVB_TIME, Use::ReadWrite, kTimeoutMs},
    {"OldDousaMode", &Settings::OldDousaMode, Use::WriteOnly},
    {"SelectModel", &Settings::SelectModel, Use::ReadWrite},
    {"binPath_Mode", &Settings::binPath_Mode, Use::ReadWrite},
    {"USBWait_Mode", &Settings::USBWait_Mode, Use::ReadWrite},
    {"USBchange", &Settings::USBchange, Use::ReadWrite},
    {"ComPortName", &Settings::ComPortName, Use::ReadWrite},
    {"OTAPassword", &Settings::OtaPassword, Use::ReadOnly},
    {"APPassword", &Settings::ApPassword, Use::ReadOnly},
    {"EspotaURL", &Settings::EspotaUrl, Use::ReadOnly},
    {"OtaHostPort", &Settings::OtaHostPort, Use::ReadOnly},
    {"TCPListenAddr", &Settings::TCPListenAddr, Use::ReadOnly},
    {"TCPPeerAddr", &Settings::TCPPeerAddr, Use::ReadOnly},
};

void LoadKey(const IniFile& ini, const Key& key, Settings& s) {
    const QString name = QLatin1String(key.name);
    if (auto* m = std::get_if<int Settings::*>(&key.member)) {
        const int def = s.*(*m);
        const int value = ini.ReadInteger(kOption, name, def);
        if (key.range && (value < key.range->min || value > key.range->max)) {
            s.refused.append({name, ini.ReadString(kOption, name, QString()), def, key.range->min,
                              key.range->max});
            return;
        }
        s.*(*m) = value;
    } else {
        auto text = std::get<QString Settings::*>(key.member);
        s.*text = ini.ReadString(kOption, name, s.*text);
    }
}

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
    return key;
}

void ShowLineBreakRefusal(const QString& key, MessageBoxes& boxes) {
    boxes.Error(
        QStringLiteral("設定「%1」（%2）の値に改行が含まれているため、この設定は保存しません。")
            .arg(SettingTitle(key), key),
        QStringLiteral("エラー"), MessageBoxes::Owner::None);
}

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

QString RefusedSettingText(const Settings::Refused& refused) {
    return QStringLiteral("設定値が範囲外です: %1=%2（有効範囲%3～%4）。既定値%5を使用します。")
        .arg(refused.key, refused.found)
        .arg(refused.min)
        .arg(refused.max)
        .arg(refused.used);
}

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

QString MakeIniPath(const QString& programPath, const QString& fallbackFolder) {
    const QFileInfo beside(IniPathBesideProgram(programPath));
    // An existing folder is kept even when it is read-only: then the save
    // fails and says so, as it always did.
    if (!MakePrivateFolder(beside.path()) && !fallbackFolder.isEmpty()) {
        MakePrivateFolder(fallbackFolder);  // a failure shows up later, when the save fails
        return fallbackFolder + QLatin1Char('/') + beside.fileName();
    }
    return beside.filePath();
}

Settings LoadSettings(const QString& iniPath) {
    Settings s;
    s.OtaPassword = QString::fromUtf8(build::kDefaultOtaPassword);
    s.ApPassword = QString::fromUtf8(build::kDefaultApPassword);
    s.EspotaUrl = QString::fromUtf8(build::kEspotaDownloadUrl);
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
    if (IsReadOnlyFile(iniPath) || !EnsureFileExists(iniPath)) {
        ShowSaveFailure(boxes);
        return false;
    }
    IniFile ini(iniPath);
    if (!ini.IsLoaded()) {
        return false;
    }
    Settings s = in;
    s.OldDousaMode = savedMode.value_or(0) & 7;
    for (const Key& key : kKeys) {
        const bool unknownMode = !savedMode && QLatin1String(key.name) == "OldDousaMode";
        if (key.use != Use::ReadOnly && !unknownMode && !KeptAsFound(key, s)) {
            SaveKey(ini, key, s, boxes);
        }
    }
    if (!ini.UpdateFile()) {
        // A full disk or a vanished folder: the file on disk is untouched, but
        // the user must know this run's choices were not kept.
        ShowSaveFailure(boxes);
        return false;
    }
    return true;
}

}  // namespace qvb
