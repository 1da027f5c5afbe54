/*
 * Returns a fixed text, so the caption does not follow the system's language.
 */
#include "widgets/default_caption.h"

namespace qvb {

QString SystemDefaultCaption() {
    return QStringLiteral("エラー");
}

}  // namespace qvb
