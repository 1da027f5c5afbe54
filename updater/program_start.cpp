/*
 * Turns the program's path into a settings path, loads the program's state from that file and
 * supplies the factory that builds the link later. A marker file beside the program is tested
 * first and sends the settings to the per-user folder. Ignored arguments wait in a list shared by
 * the whole process until they are taken.
 */
#include "updater/program_start.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

#include "core/private_files.h"
#include "link/link_engine.h"
#include "ota/firmware_file.h"
#include "settings/settings.h"

namespace qvb {

namespace {

bool IsInstalled(const QString& programPath) {
    // On Windows C:\A\b.exe becomes C:/A/b.exe, and the marker looked for is
    // C:/A/qvb-installed.txt.
    const QFileInfo program(QDir::fromNativeSeparators(programPath));
    return QFileInfo::exists(program.path() + QLatin1Char('/') +
                             QLatin1String(kInstalledMarkerName));
}

QString PerUserFolder(const QString& programPath) {
    return FirmwareFolder(0, programPath, QString());
}

QStringList& IgnoredArguments() {
    static QStringList ignored;
    return ignored;
}

}  // namespace

QString SettingsPathFor(const QString& programPath) {
    if (IsInstalled(programPath)) {
        MakePrivateFolder(PerUserFolder(programPath));  // a failure shows up at the save
        return IniPathIn(PerUserFolder(programPath), programPath);
    }
    return MakeIniPath(programPath, PerUserFolder(programPath));
}

QString SettingsPathShownFor(const QString& programPath) {
    return IsInstalled(programPath) ? IniPathIn(PerUserFolder(programPath), programPath)
                                    : IniPathBesideProgram(programPath);
}

void LoadProgramState(MainState& state, const QString& programPath, const QString& iniPath) {
    state.programPath = programPath;
    state.iniPath = iniPath;
    state.settings = LoadSettings(iniPath);
    state.WiFi_AP.APPassword = state.settings.apPassword;
}

void NoteIgnoredArguments(const QStringList& arguments) {
    IgnoredArguments() << arguments;
}

QStringList TakeIgnoredArguments() {
    // The exchange leaves an empty list behind, so a second call returns nothing until more are
    // noted.
    return std::exchange(IgnoredArguments(), {});
}

EngineFactory MakeEngineFactory(Host& host, MessageBoxes& boxes, const QString& iniPath) {
    // host and boxes are captured by reference and must outlive every call of the factory; iniPath
    // is copied.
    return [&host, &boxes, iniPath](const Settings& s, LogPane* logPane) {
        return std::make_unique<link::LinkEngine>(link::LinkSettingsFrom(s), logPane,
                                                  link::LinkSeams{host, boxes, iniPath});
    };
}

}  // namespace qvb
