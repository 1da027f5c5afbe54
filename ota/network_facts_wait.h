#pragma once

#include <QString>

#include "core/host.h"
#include "ota/network_facts_inbox.h"

namespace qvb {

// The check's goal: the write must not wait longer for it than this.
constexpr uint32_t kNetworkFactsWaitMs = 300;

// Why the wait for the facts ended.
enum class FactsWaitEnd { AllIn, DeadlinePassed, StopRequested };

struct GatheredNetworkFacts {
    NetworkFactsSnapshot snapshot;
    FactsWaitEnd end = FactsWaitEnd::AllIn;
};

// Waits through the host, events flowing, until every piece is in,
// kNetworkFactsWaitMs have passed or a stop is asked for; then takes what
// has come.
GatheredNetworkFacts AwaitNetworkFacts(const NetworkFactsInbox& inbox, Host& host,
                                       const bool& stopRequested);

// The check on what came in: the pieces it went on without are left
// unknown, and a line among the facts names them and says why.
NetworkCheckReport CheckGatheredFacts(const NetworkCheckTarget& target,
                                      const GatheredNetworkFacts& gathered);

}  // namespace qvb
