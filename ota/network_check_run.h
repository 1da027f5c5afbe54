#pragma once

#include <functional>

#include "board/main_state.h"
#include "core/log_pane.h"
#include "ota/network_check.h"

namespace qvb {

// Where the check's facts come from: the system in the programs
// (ReadNetworkFacts), fixed facts in the tests.
using NetworkFactsSource = std::function<NetworkFacts(const NetworkCheckTarget&)>;

// The board's address from the access-point data, the fixed PC-side port and
// the program that will listen for the board (the interpreter of a .py).
NetworkCheckTarget NetworkCheckTargetFor(const MainState& state, BoardNetwork boardNetwork);

// Reads the facts, shows the check's block in the log and returns the report.
NetworkCheckReport RunNetworkCheck(const NetworkFactsSource& source,
                                   const NetworkCheckTarget& target, AppLog& log);

}  // namespace qvb
