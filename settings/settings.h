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
    // Each member is stored under the key that the key table in settings.cpp
    // gives it (for example connectWaitMs under "CONECT_WAIT_TIME"). Switches
    // are 0 or 1 as in the file; a code keeps every value the file may hold.

    // The link to the reader.
    int comPort = 1;       // the n of COMn
    int comSpeedCode = 4;  // index of the speed in the port dialog
    int parityCode = 0;
    int linkTypeCode = 0;  // 0 serial port, 2 TCP, anything else no link (link::LinkTypeFor)
    int listenPort = 3335;
    int tcpServer = 1;  // 1: the PC listens for the reader; 0: it connects to readerAddress
    int readerPort = 10777;
    QString readerAddress = QStringLiteral("192.168.1.100");
    // The TCP server link: the local address it listens on (empty: every
    // interface) and the one address a reader may connect from (empty: any).
    // Read at start only, so a file without them stays as it was.
    QString listenAddress;
    QString peerAddress;
    // 1: the close leaves the board's mode as it is; set to the port dialog's
    // check box, which is never checked, once the port is open.
    int skipModeRestore = 1;

    // Writer settings; the settings dialog shows some, the rest are only kept.
    int spiSpeed = 1;
    int spiMode = 1;
    int progMode = 0;  // set to 1 when a write starts the uploader; nothing reads it
    int uploadSpeed = 5;
    int writeProgFile2 = 0;
    int writeSpiffs = 0;
    QString espToolPath;
    QString espOtaPath;  // the uploader the write runs
    QString partitionTables;
    QString progFile1;
    QString progFile2;
    QString spiffsFile;
    int progAddr1 = 0x10000;
    int progAddr2 = 0x8000;
    int spiffsOffset = 0;
    int writeBootloader = 0;

    // Time-outs: the join of the board's access point, the upload, and every
    // request to the board.
    int connectWaitMs = 15000;
    int uploadWaitMs = 60000;
    int boardWaitMs = 10000;

    // 0: only "MX-RT02" boards, 1: only "MX-RT01" boards, other: every model.
    int acceptedModel = 1;
    // 1: the firmware image goes to the settings folder; other: to the
    // user's application-data folder (FirmwareFolder in ota/firmware_file.h).
    int firmwareFolderMode = 1;
    // 1: a board that does not take USB mode gets a long wait for a late
    // answer, and the USB-mode offer its long text; 0: a restart, the short text.
    int usbWaitMode = 1;
    // 1: the board check switches the board to USB mode; other: only restarts it.
    int switchToUsbMode = 1;
    // The chosen port's device name when it is not "COM" and a number (a
    // Linux device such as /dev/ttyUSB0); empty for COMn ports.
    QString comPortDevice;
    // Written at close only: the lowest three bits of the mode word found at start.
    int startModeBits = 0;

    // Read at start and never written back: the defaults come from the build
    // configuration, so no secret stands in the sources or is copied into the
    // file by the program.
    QString otaPassword;
    QString apPassword;
    QString espotaUrl;
    // The PC's port for the board's connection back, fixed so that a site can
    // open that one port in its firewall; empty lets the uploader pick one.
    // Read at start only, so a file without it stays as it was.
    QString otaHostPort;

    // What the load found wrong, for the start-up to tell the user; the file
    // keeps what it held.
    struct Refused {
        QString key;
        QString found;  // the value as it stands in the file
        int used;       // the default used instead
        int min = 0;    // the values the setting works with
        int max = 0;
        QString unit;  // of the value ("ms"), empty for a number without one
    };
    QList<Refused> refused;
    // The file was above the size cap and not read: every key has its
    // default, and the close must not write the file.
    bool fileTooLarge = false;
};

// The log line for a refused value: it names the key, the value found, the
// values that work and the default used instead, with their unit, and the
// settings file that holds the value.
QString RefusedSettingText(const Settings::Refused& refused, const QString& iniPath);

// The settings file path for a program at programPath: the program's folder,
// then "QVBVerUPTool" (created here), then the program's name with ".ini".
// Where that folder cannot be made (a program installed in a system folder),
// fallbackFolder (created here) takes its place, when one is given.
QString MakeIniPath(const QString& programPath, const QString& fallbackFolder = QString());

// The same path beside the program, without creating anything (for --help).
QString IniPathBesideProgram(const QString& programPath);

// The settings file of the program at programPath in folder, without creating
// anything: the program's name with ".ini".
QString IniPathIn(const QString& folder, const QString& programPath);

Settings LoadSettings(const QString& iniPath);

// Writes the keys of section "Option" that the program owns, in their fixed
// order, plus startModeBits (the lowest three bits of savedMode; without a
// mode, from a board that was never heard, the stored one stays). A read-only
// or uncreatable file gets the "例外エラー" message and is left as it was.
// A value refused at the load and not changed since keeps its line as found;
// a text with a line break is not written (the key keeps its line) and the
// user is told, so no value can add lines to the file. A file that was too
// large to read is not written. Returns true when the file was written.
bool SaveSettings(const QString& iniPath, const Settings& s, std::optional<uint16_t> savedMode,
                  MessageBoxes& boxes);

}  // namespace qvb
