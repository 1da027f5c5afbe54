/*
 * Joins the rules to the running program: the target comes from the settings and access-point
 * data, and one target serves both to read the facts and to judge them.
 */
#include "ota/network_check_run.h"

#include "ota/espota_command.h"
#include "ota/network_facts_wait.h"

namespace qvb {

NetworkCheckTarget NetworkCheckTargetFor(const MainState& state, BoardNetwork boardNetwork) {
    const uint16_t hostPort = HostPortSetting(state.settings.otaHostPort);
    // The command is built for its program name alone; nothing is started here.
    const EspotaInvocation invocation{
        state.settings.espOtaPath, state.WiFi_AP.OTAAddr, 0, {}, {}, hostPort};
    return {state.WiFi_AP.OTAAddr, hostPort,      MakeEspotaCommand(invocation).program,
            state.WiFi_AP.APName,  state.iniPath, boardNetwork};
}

NetworkCheckReport RunNetworkCheck(const NetworkFactsSource& source,
                                   const NetworkCheckTarget& target, MainContext& ctx) {
    // Dereferenced below without a test, so a source must return an inbox even when it could read
    // nothing.
    const std::shared_ptr<const NetworkFactsInbox> inbox = source(target);
    const GatheredNetworkFacts gathered =
        AwaitNetworkFacts(*inbox, ctx.host, ctx.state.stopRequested);
    const NetworkCheckReport report = CheckGatheredFacts(target, gathered);
    for (const QString& line : report.LogBlock()) {
        ctx.log.WriteLog(line, LogLine::Always);
    }
    return report;
}

}  // namespace qvb
