#pragma once

#include <functional>

#include "core/host.h"

namespace qvb::link::test {

// Pumps real events until cond holds or timeoutMs pass; true when it held.
inline bool PumpUntil(Host& host, const std::function<bool()>& cond, int timeoutMs = 3000) {
    const uint32_t start = host.TickMs();
    while (!cond()) {
        if (host.TickMs() - start >= static_cast<uint32_t>(timeoutMs)) {
            return false;
        }
        host.Pump();
    }
    return true;
}

}  // namespace qvb::link::test
