#pragma once

#include <memory>

#include "ota/network_facts_inbox.h"

namespace qvb::test {

// What a source whose reading takes no time leaves in the inbox.
inline std::shared_ptr<NetworkFactsInbox> AllFactsIn(const NetworkFacts& facts) {
    auto inbox = std::make_shared<NetworkFactsInbox>();
    for (NetworkFactPiece piece : {NetworkFactPiece::Adapters, NetworkFactPiece::Route,
                                   NetworkFactPiece::HostPort, NetworkFactPiece::Firewall}) {
        inbox->Put(piece, facts);
    }
    return inbox;
}

}  // namespace qvb::test
