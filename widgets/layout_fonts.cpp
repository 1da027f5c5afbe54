#include "widgets/layout_fonts.h"

#include <QStringList>

namespace qvb {

QFont LayoutFont(const QString& family, int pixelHeight) {
    QStringList families{family};
    if (family.contains(QStringLiteral("明朝"))) {
        families << QStringLiteral("MS Mincho") << QStringLiteral("Noto Serif CJK JP");
    } else if (family.contains(QStringLiteral("ゴシック"))) {
        families << QStringLiteral("MS Gothic") << QStringLiteral("Noto Sans Mono CJK JP");
    }
    families << QStringLiteral("Noto Sans CJK JP") << QStringLiteral("Sans Serif");
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelHeight);
    return font;
}

}  // namespace qvb
