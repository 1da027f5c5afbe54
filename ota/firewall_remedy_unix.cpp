/*
 * Words the firewall remedy around the PC-side port, through PortAllowStep, with Linux firewalls
 * as examples.
 */
#include "ota/remedy_steps.h"

namespace qvb {

QString FirewallAllowStep(uint16_t hostPort, const QString& settingsFile) {
    return PortAllowStep(QStringLiteral("PCのファイアウォール（ufw、firewalldなど）"), hostPort,
                         settingsFile);
}

}  // namespace qvb
