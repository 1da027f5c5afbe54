#pragma once

#include <QString>

namespace qvb {

// Whether a board's ROM version suits the firmware carried.
enum class RomCheck { Supported, UnsupportedBoard, UnsupportedVersion };

// Characters 5 to 9 (the board code) must match first, then character 1 (the
// leading version character); the rest is not compared. Case-sensitive.
RomCheck CheckRomVersion(const QString& romVersion, const QString& firmwareId);

// acceptedModel 0 needs "MX-RT02" in the model name, 1 needs "MX-RT01", any
// other value accepts every model.
bool IsAcceptedModel(const QString& modelName, int selectModel);

}  // namespace qvb
