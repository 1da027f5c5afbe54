/*
 * Gathers the facts piece by piece behind one mutex, so one thread can put them in while another
 * asks for them. A piece counts as in from its first Put, whatever its values, and both Complete
 * and Snapshot go by that list of arrivals.
 */
#include "ota/network_facts_inbox.h"

#include <algorithm>
#include <array>

namespace qvb {

namespace {

// A new piece must be added here and to the switch in Put, since Complete compares the number of
// arrivals with this array's size.
constexpr std::array kAllPieces{NetworkFactPiece::Adapters, NetworkFactPiece::Route,
                                NetworkFactPiece::HostPort, NetworkFactPiece::Firewall};

}  // namespace

void NetworkFactsInbox::Put(NetworkFactPiece piece, const NetworkFacts& from) {
    const std::lock_guard lock(mutex_);
    switch (piece) {
        case NetworkFactPiece::Adapters:
            facts_.adaptersRead = from.adaptersRead;
            facts_.adapters = from.adapters;
            break;
        case NetworkFactPiece::Route:
            facts_.routeAdapter = from.routeAdapter;
            break;
        case NetworkFactPiece::HostPort:
            facts_.hostPort = from.hostPort;
            break;
        case NetworkFactPiece::Firewall:
            facts_.firewall = from.firewall;
            break;
    }
    // A piece put again replaces its values but is listed once; a second entry would let three
    // pieces count as four.
    if (std::find(arrived_.begin(), arrived_.end(), piece) == arrived_.end()) {
        arrived_.push_back(piece);
    }
}

bool NetworkFactsInbox::Complete() const {
    const std::lock_guard lock(mutex_);
    return arrived_.size() == kAllPieces.size();
}

NetworkFactsSnapshot NetworkFactsInbox::Snapshot() const {
    const std::lock_guard lock(mutex_);
    NetworkFactsSnapshot snapshot{facts_, {}};
    for (NetworkFactPiece piece : kAllPieces) {
        if (std::find(arrived_.begin(), arrived_.end(), piece) == arrived_.end()) {
            snapshot.unread.push_back(piece);
        }
    }
    return snapshot;
}

}  // namespace qvb
