/*
 * Checks a path's encoded bytes for values above 0x80.
 */
#include "core/ascii_path.h"

#include <QStringEncoder>

#include <cstdint>

namespace qvb {

bool IsAsciiPath(const QString& path) {
    QStringEncoder toAnsi(QStringConverter::System);
    const QByteArray bytes = toAnsi.encode(path);
    for (const char c : bytes) {
        // Without the cast, a signed char would make 0xE3 negative and let it pass.
        if (static_cast<uint8_t>(c) > 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace qvb
