#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

#include "core/message_boxes.h"

namespace qvb {

// Section "Option" of the settings file, with the program's defaults.
// Keys the program only keeps are read so that the settings dialog can show
// them; those not written back at close stay in the file as they were.
struct Settings {
    // The link to the board.
    int ComPort = 1;
    int ComSpeed = 4;
    int Parity = 0;
    int UseUSB = 0;
    int TCPPort = 3335;
    int fTCPServer = 1;
    int TCPServPort = 10777;
    QString TCPServAddr = QStringLiteral("192.168.1.100");
    // The TCP server link: the local address it listens on (empty: every
    // interface) and the one address a reader may connect from (empty: any).
    // Read at start only, so a file without them stays as it was.
    QString TCPListenAddr;
    QString TCPPeerAddr;
    int fNoVerCheck = 1;
    // Writer settings (tagESP32ProgRaram).
    int SPISpeed = 1;
    int SPIMode = 1;
    int ProgMode = 0;
    int UploadSpeed = 5;
    int fProgFile2 = 0;
    int fWrSpiffs = 0;
    QString App_ESPTool;
    QString App_ESPOta;
    QString PartitionTables;
    QString ProgFile1;
    QString ProgFile2;
    QString SpiffsFile;
    int ProgAddr1 = 0x10000;
    int ProgAddr2 = 0x8000;
    int SpiffSOffset = 0;
    // Write-driver time-outs, milliseconds.
    int CONECT_WAIT_TIME = 15000;
    int Prog_WAIT_TIME = 60000;
    int fBoot = 0;
    int CHK_QVB_TIME = 10000;
    int SelectModel = 1;
    int binPath_Mode = 1;
    int USBWait_Mode = 1;
    int USBchange = 1;
    // The chosen port's device name when it is not "COM" and a number (a
    // Linux device such as /dev/ttyUSB0); empty for COMn ports.
    QString ComPortName;
    // Written at close only: the lowest three bits of the mode word found at start.
    int OldDousaMode = 0;

    // Read at start and never written back: the defaults come from the build
    // configuration, so no secret stands in the sources or is copied into the
    // file by the program.
    QString OtaPassword;
    QString ApPassword;
    QString EspotaUrl;
    // The PC's port for the board's connection back, fixed so that a site can
    // open that one port in its firewall; empty lets the uploader pick one.
    // Read at start only, so a file without it stays as it was.
    QString OtaHostPort;

    // What the load found wrong, for the start-up to tell the user; the file
    // keeps what it held.
    struct Refused {
        QString key;
        QString found;  // the value as it stands in the file
        int used;       // the default used instead
        int min = 0;    // the values the setting works with
        int max = 0;
    };
    QList<Refused> refused;
    // The file was above the size cap and not read: every key has its
    // default, and the close must not write the file.
    bool fileTooLarge = false;
};

// The log line for a refused value: it names the key, the value found, the
// values that work and the default used instead.
QString RefusedSettingText(const Settings::Refused& refused);

// The settings file path for a program at programPath: the program's folder,
// then "QVBVerUPTool" (created here), then the program's name with ".ini".
// Where that folder cannot be made (a program installed in a system folder),
// fallbackFolder (created here) takes its place, when one is given.
QString MakeIniPath(const QString& programPath, const QString& fallbackFolder = QString());

// The same path beside the program, without creating anything (for --help).
QString IniPathBesideProgram(const QString& programPath);

Settings LoadSettings(const QString& iniPath);

// Writes the keys of section "Option" that the program owns, in their fixed
// order, plus OldDousaMode (the lowest three bits of savedMode; without a
// mode, from a board that was never heard, the stored one stays). A read-only
// or uncreatable file gets the "例外エラー" message and is left as it was.
// A value refused at the load and not changed since keeps its line as found;
// a text with a line break is not written (the key keeps its line) and the
// user is told, so no value can add lines to the file. A file that was too
// large to read is not written. Returns true when the file was written.
bool SaveSettings(const QString& iniPath, const Settings& s, std::optional<uint16_t> savedMode,
                  MessageBoxes& boxes);

}  // namespace qvb
