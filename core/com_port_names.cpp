/*
 * Converts between COM port names and their numbers.
 */
#include "core/com_port_names.h"

namespace qvb {

int ComNameToNumber(const QString& name) {
    // A name of three characters or fewer leaves an empty rest, which throws below.
    const QString rest = name.mid(3);
    bool ok = false;
    const int n = rest.toInt(&ok, 10);
    if (!ok) {
        throw ConversionError(
            QStringLiteral("'%1' is not a valid integer value").arg(rest).toStdString());
    }
    return n;
}

QString ComNumberToName(int n) {
    return QStringLiteral("COM") + QString::number(n);
}

}  // namespace qvb
