#pragma once

#include <QCommandLineParser>
#include <QString>

#include <optional>

#include "sim/scenario.h"

namespace qvb::sim {

// The scenario knobs as command-line flags of qvb-board-sim.
void AddScenarioOptions(QCommandLineParser& parser);
// Reads the flags over `defaults`; nothing and *error set when a value is malformed.
std::optional<Scenario> ScenarioFromOptions(const QCommandLineParser& parser, Scenario defaults,
                                            QString* error);

}  // namespace qvb::sim
