#pragma once

#include <QString>

#include <cstdint>

namespace qvb {

// Remedy wording shared by the network check and the upload diagnosis, so a
// technician reads the same step for the same trouble.

// The settings file with its folder as Explorer shows it:
// 「設定ファイル「QVB.ini」（フォルダー「…」）」.
QString SettingsFileText(const QString& settingsFile);

// A key only edited by hand, named with the settings file and its folder as
// Explorer shows them: 「設定ファイル「QVB.ini」（フォルダー「…」）のOtaHostPort」.
QString SettingsFileKey(const QString& settingsFile, const QString& key);

// The fixed PC-side port is taken by another program: free it or change the key.
QString FreeHostPortStep(uint16_t hostPort, const QString& settingsFile);

// The system refused the fixed PC-side port: pick one it allows.
QString ChangeDeniedPortStep(const QString& settingsFile);

// A settings key is read when the program starts, so an edit needs a restart.
QString TakesEffectAtNextStart();

// Letting the board's connection through a Linux firewall. ufw and firewalld
// allow ports, not programs: without a fixed OtaHostPort the uploader listens
// on a new port every run, so the port is fixed first.
QString PortAllowStep(const QString& firewall, uint16_t hostPort, const QString& settingsFile);

// Letting the uploader in through the Windows firewall, in the words of the
// Control Panel on Windows 10 and 11. column is the profile's column in its
// list of allowed apps (「パブリック」), empty when the profile is not known.
QString WindowsAllowAppStep(const QString& uploader, const QString& column);

// This platform's step when no firewall was looked at: the Windows steps for
// espota.exe, or the port steps for whichever firewall runs on Linux.
QString FirewallAllowStep(uint16_t hostPort, const QString& settingsFile);

}  // namespace qvb
