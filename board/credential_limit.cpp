/*
 * Encodes text for the board in the system's code page.
 */
#include "board/credential_limit.h"

#include <QStringEncoder>

namespace qvb {

QByteArray ToSystemCodePage(const QString& text) {
    QStringEncoder toSystem(QStringConverter::System);
    return toSystem.encode(text);
}

}  // namespace qvb
