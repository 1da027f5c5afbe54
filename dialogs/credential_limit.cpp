/*
 * Measures text by the bytes it takes once encoded in the system's code page.
 */
#include "dialogs/credential_limit.h"

#include <QStringEncoder>

namespace qvb {

qsizetype SystemCodePageLength(const QString& text) {
    QStringEncoder toSystem(QStringConverter::System);
    const QByteArray bytes = toSystem.encode(text);
    return bytes.size();
}

}  // namespace qvb
