#pragma once

#include <QString>

namespace qvb::link {

// Codes as the "ComDebug" section stores them.
enum ParityCode {
    kParityNone = 0,
    kParityOdd = 1,
    kParityEven = 2,
    kParityMark = 3,
    kParitySpace = 4
};
enum StopBitsCode { kStopOne = 0, kStopOneAndHalf = 1, kStopTwo = 2 };
enum FlowCode { kFlowNone = 0, kFlowHardware = 1, kFlowSoftware = 2 };

// The serial port's set-up. Defaults: COM1, 19200 8N1, no flow control.
struct SerialSettings {
    QString portName = QStringLiteral("COM1");
    int baudRate = 19200;
    bool customRate = false;  // set from a speed code outside the standard rates
    int dataBits = 8;
    int parity = kParityNone;
    int stopBits = kStopOne;
    int flowControl = kFlowNone;
};

// "BaudRate" of the "ComDebug" section: its decimal text must be one of the
// standard rates exactly; anything else means 9600.
int BaudRateFromText(const QString& text);
bool IsStandardBaudRate(int rate);
// "ByteSize": 5 to 8, anything else 8.
int DataBitsFromSetting(int value);

// The main settings' speed code (Settings::comSpeedCode): 1 9600, 2 38400, 3 57600,
// 4 115200, 5 230400, 6 460800, anything else 19200.
int BaudRateForSpeedCode(int code);
// Codes 5 and 6 are set as custom rates.
bool IsCustomSpeedCode(int code);
// The main settings' parity code: 0 none, 1 odd, anything else even.
int ParityForCode(int code);

// The port's speed as the start-up log shows it: the decimal rate, or
// "Custom" for a custom rate.
QString SpeedText(const SerialSettings& settings);

}  // namespace qvb::link
