#pragma once

#include <mutex>
#include <vector>

#include "ota/network_check.h"

namespace qvb {

// What the inbox holds at one moment: the pieces in, the rest left at their
// unknown defaults and named.
struct NetworkFactsSnapshot {
    NetworkFacts facts;
    std::vector<NetworkFactPiece> unread;
};

// Where the facts go as they are read. The thread reading and the one waiting
// share it; the waiting one may stop waiting at any time, so the reader owns
// its share and never waits for the other.
class NetworkFactsInbox {
public:
    // Takes the piece's part of from.
    void Put(NetworkFactPiece piece, const NetworkFacts& from);
    bool Complete() const;
    NetworkFactsSnapshot Snapshot() const;

private:
    mutable std::mutex mutex_;
    NetworkFacts facts_;
    std::vector<NetworkFactPiece> arrived_;
};

}  // namespace qvb
