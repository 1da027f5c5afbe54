#pragma once

#include <QString>

#include "ota/network_check.h"

namespace qvb {

// One rule of the Windows firewall, as far as the network check reads it
// (INetFwRule). Kept apart from the COM interface so the matching is tested
// on every platform.
struct FirewallRule {
    bool enabled = false;
    bool inbound = false;
    bool allow = false;
    long profiles = 0;    // NET_FW_PROFILE2_* bits
    int protocol = 0;     // 6 TCP, 256 any
    QString application;  // full path with variables expanded; empty: any program
    QString localPorts;   // "*", "5000", "5000-5010,8266"; empty: any port
};

enum class RuleEffect { None, Allows, Blocks };

// What the rule does to the uploader's listener on this profile: it matches
// the uploader's path, or (with no program named) the fixed PC-side port.
RuleEffect EffectOn(const FirewallRule& rule, const NetworkCheckTarget& target, long profile);

}  // namespace qvb
