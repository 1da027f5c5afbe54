/*
 * Decides whether one firewall rule admits the uploader's listener, blocks it or has no bearing on
 * it. EffectOn first drops rules that are off, outbound, or for another profile or protocol, then
 * asks whether the rule covers the listener by program path or by port, and only then looks at
 * allow. The helpers above it read the path and port texts, and no state is kept between calls.
 */
#include "ota/firewall_rule.h"

#include <QStringList>

namespace qvb {

namespace {

constexpr int kProtocolTcp = 6;
constexpr int kProtocolAny = 256;

// Windows paths: either slash, any case.
bool SamePath(QString a, QString b) {
    return a.replace(QLatin1Char('\\'), QLatin1Char('/'))
               .compare(b.replace(QLatin1Char('\\'), QLatin1Char('/')), Qt::CaseInsensitive) == 0;
}

// Windows writes ports as a comma list of numbers, ranges and keywords.
bool PortListHolds(const QString& list, uint16_t port) {
    if (list.trimmed().isEmpty() || list.trimmed() == QStringLiteral("*")) {
        return true;
    }
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // For "5000-5010,8266" and port 8266, the first item spans 5000 to 5010 and misses; the
        // second has one end, so first and last are both 8266 and it matches. A keyword fails
        // toUInt and matches nothing.
        const QStringList ends = item.trimmed().split(QLatin1Char('-'));
        bool firstOk = false;
        bool lastOk = false;
        const uint first = ends.front().toUInt(&firstOk);
        const uint last = ends.size() == 2 ? ends.back().toUInt(&lastOk) : first;
        lastOk = ends.size() == 2 ? lastOk : firstOk;
        if (firstOk && lastOk && ends.size() <= 2 && first <= port && port <= last) {
            return true;
        }
    }
    return false;
}

bool AnyPort(const QString& list) {
    return list.trimmed().isEmpty() || list.trimmed() == QStringLiteral("*");
}

}  // namespace

RuleEffect EffectOn(const FirewallRule& rule, const NetworkCheckTarget& target, long profile) {
    if (!rule.enabled || !rule.inbound || (rule.profiles & profile) == 0 ||
        (rule.protocol != kProtocolTcp && rule.protocol != kProtocolAny)) {
        return RuleEffect::None;
    }
    bool covers = false;
    if (!rule.application.isEmpty()) {
        // The uploader listens on a port the system picks unless one is fixed.
        covers = SamePath(rule.application, target.uploader) &&
                 (target.hostPort == 0 ? AnyPort(rule.localPorts)
                                       : PortListHolds(rule.localPorts, target.hostPort));
    } else if (target.hostPort != 0) {
        // A rule naming neither a program nor ports ends as None here, although PortListHolds
        // alone would accept its empty list.
        covers = !AnyPort(rule.localPorts) && PortListHolds(rule.localPorts, target.hostPort);
    }
    if (!covers) {
        return RuleEffect::None;
    }
    return rule.allow ? RuleEffect::Allows : RuleEffect::Blocks;
}

}  // namespace qvb
