/*
 * Converts stored codes and texts into serial port values. Input outside the known values falls
 * back to a default instead of failing.
 */
#include "link/serial_settings.h"

#include <algorithm>
#include <array>

namespace qvb::link {

namespace {
constexpr std::array kStandardRates = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                       19200, 38400, 56000, 57600, 115200, 128000, 256000};
// Used for unknown rate texts, while unknown speed codes get kDefaultRate.
constexpr int kFallbackRate = 9600;
constexpr int kDefaultRate = 19200;
}  // namespace

bool IsStandardBaudRate(int rate) {
    return std::find(kStandardRates.begin(), kStandardRates.end(), rate) != kStandardRates.end();
}

int BaudRateFromText(const QString& text) {
    for (int rate : kStandardRates) {
        // The text must match exactly: "019200" is not 19200 and falls back to 9600.
        if (text == QString::number(rate)) {
            return rate;
        }
    }
    return kFallbackRate;
}

int DataBitsFromSetting(int value) {
    return value >= 5 && value <= 8 ? value : 8;
}

int BaudRateForSpeedCode(int code) {
    switch (code) {
        case 1:
            return 9600;
        case 2:
            return 38400;
        case 3:
            return 57600;
        case 4:
            return 115200;
        case 5:
            return 230400;
        case 6:
            return 460800;
        default:
            return kDefaultRate;
    }
}

// Must stay in step with BaudRateForSpeedCode: 5 and 6 are the codes whose rates are missing from
// kStandardRates.
bool IsCustomSpeedCode(int code) {
    return code == 5 || code == 6;
}

// Mark and space parity cannot be reached from this code.
int ParityForCode(int code) {
    switch (code) {
        case 0:
            return kParityNone;
        case 1:
            return kParityOdd;
        default:
            return kParityEven;
    }
}

QString SpeedText(const SerialSettings& settings) {
    return settings.customRate ? QStringLiteral("Custom") : QString::number(settings.baudRate);
}

}  // namespace qvb::link
