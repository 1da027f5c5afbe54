#pragma once

#include <QString>

#include <stdexcept>

namespace qvb {

// Raised by ComNameToNumber when the part after "COM" is not a decimal number.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "COM12" -> 12. Drops the first three characters and reads the rest as decimal.
int ComNameToNumber(const QString& name);
// 3 -> "COM3".
QString ComNumberToName(int n);

}  // namespace qvb
