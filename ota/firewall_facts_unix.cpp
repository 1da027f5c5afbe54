#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "ota/firewall_facts_system_bus.h"
#include "ota/network_facts.h"

namespace qvb {

namespace {

// A system bus that does not answer must not hold the check up.
constexpr int kBusAnswerMs = 150;

// firewalld holds its well-known name on the system bus while it runs.
bool FirewalldRuns() {
    return SystemBusNameHasOwner(QStringLiteral("org.fedoraproject.FirewallD1"), kBusAnswerMs) ==
           Known::Yes;
}

// ufw's switch is in its configuration, readable by everyone; whether its
// rules are loaded now only root can ask.
bool UfwEnabled() {
    QFile conf(QStringLiteral("/etc/ufw/ufw.conf"));
    if (!conf.open(QIODevice::ReadOnly)) {
        return false;
    }
    static const QRegularExpression enabled(
        QStringLiteral("^ENABLED\\s*=\\s*yes\\s*$"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    return enabled.match(QString::fromUtf8(conf.readAll())).hasMatch();
}

// Reading the nftables ruleset needs root; the service being enabled at boot
// is what an ordinary user can see.
bool NftablesEnabled() {
    return QFileInfo::exists(
        QStringLiteral("/etc/systemd/system/sysinit.target.wants/nftables.service"));
}

}  // namespace

FirewallFacts ReadFirewallFacts(const NetworkCheckTarget&, const AdapterFacts*) {
    FirewallFacts facts;
    if (FirewalldRuns()) {
        facts.running << QStringLiteral("firewalld");
    }
    if (UfwEnabled()) {
        facts.enabledAtStart << QStringLiteral("ufw");
    }
    if (NftablesEnabled()) {
        facts.enabledAtStart << QStringLiteral("nftables");
    }
    return facts;
}

}  // namespace qvb
