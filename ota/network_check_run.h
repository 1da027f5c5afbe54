#pragma once

#include <functional>
#include <memory>

#include "board/main_context.h"
#include "ota/network_check.h"
#include "ota/network_facts_inbox.h"

namespace qvb {

// Where the check's facts come from: starts reading them and returns the
// inbox they arrive in; the system in the programs (ReadNetworkFacts), fixed
// facts in the tests.
using NetworkFactsSource =
    std::function<std::shared_ptr<const NetworkFactsInbox>(const NetworkCheckTarget&)>;

// The board's address from the access-point data, the fixed PC-side port and
// the program that will listen for the board (the interpreter of a .py).
NetworkCheckTarget NetworkCheckTargetFor(const MainState& state, BoardNetwork boardNetwork);

// Reads the facts, waiting through the host no longer than the check's goal
// and no longer than until a stop; what has not come in by then is left
// unknown and named. Shows the check's block in the log and returns the
// report.
NetworkCheckReport RunNetworkCheck(const NetworkFactsSource& source,
                                   const NetworkCheckTarget& target, MainContext& ctx);

}  // namespace qvb
