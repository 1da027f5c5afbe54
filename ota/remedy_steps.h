#pragma once

#include <QString>

#include <cstdint>

namespace qvb {

// Remedy wording shared by the network check and the upload diagnosis, so a
// technician reads the same step for the same trouble.

// A key only edited by hand, named with the settings file and its folder as
// Explorer shows them: 「設定ファイル「QVB.ini」（フォルダー「…」）のOtaHostPort」.
QString SettingsFileKey(const QString& settingsFile, const QString& key);

// The fixed PC-side port is taken by another program: free it or change the key.
QString FreeHostPortStep(uint16_t hostPort, const QString& settingsFile);

}  // namespace qvb
