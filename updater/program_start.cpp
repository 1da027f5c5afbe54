#include "updater/program_start.h"

#include "link/link_engine.h"
#include "ota/firmware_file.h"
#include "settings/settings.h"

namespace qvb {

QString SettingsPathFor(const QString& programPath) {
    return MakeIniPath(programPath, FirmwareFolder(0, programPath, QString()));
}

void LoadProgramState(MainState& state, const QString& programPath, const QString& iniPath) {
    state.programPath = programPath;
    state.iniPath = iniPath;
    state.settings = LoadSettings(iniPath);
    state.WiFi_AP.APPassword = state.settings.apPassword;
}

EngineFactory MakeEngineFactory(Host& host, MessageBoxes& boxes, const QString& iniPath) {
    return [&host, &boxes, iniPath](const Settings& s, LogPane* logPane) {
        return std::make_unique<link::LinkEngine>(link::LinkSettingsFrom(s), logPane,
                                                  link::LinkSeams{host, boxes, iniPath});
    };
}

}  // namespace qvb
