#include "ota/network_check_run.h"

#include "ota/espota_command.h"

namespace qvb {

NetworkCheckTarget NetworkCheckTargetFor(const MainState& state, BoardNetwork boardNetwork) {
    const uint16_t hostPort = HostPortSetting(state.settings.otaHostPort);
    const EspotaInvocation invocation{
        state.settings.espOtaPath, state.WiFi_AP.OTAAddr, 0, {}, {}, hostPort};
    return {state.WiFi_AP.OTAAddr, hostPort,      MakeEspotaCommand(invocation).program,
            state.WiFi_AP.APName,  state.iniPath, boardNetwork};
}

NetworkCheckReport RunNetworkCheck(const NetworkFactsSource& source,
                                   const NetworkCheckTarget& target, AppLog& log) {
    const NetworkCheckReport report = CheckNetwork(target, source(target));
    for (const QString& line : report.LogBlock()) {
        log.WriteLog(line, LogLine::Always);
    }
    return report;
}

}  // namespace qvb
