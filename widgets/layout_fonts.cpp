#include "widgets/layout_fonts.h"

namespace qvb {

namespace {
// The described face's English name (Windows lists both) and the Noto face
// that stands in for it on Linux, ahead of the generic Japanese one so that
// the log pane stays monospaced and the path stays serif.
struct FaceKin {
    QString englishName;
    QString notoFace;
};

FaceKin KinOf(const QString& family) {
    if (family.contains(QStringLiteral("明朝"))) {
        return {QStringLiteral("MS Mincho"), QStringLiteral("Noto Serif CJK JP")};
    }
    if (family.contains(QStringLiteral("ゴシック"))) {
        return {QStringLiteral("MS Gothic"), QStringLiteral("Noto Sans Mono CJK JP")};
    }
    return {};
}
}  // namespace

QStringList JapaneseFallbackFamilies() {
    return {QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"),
            QStringLiteral("Noto Sans CJK JP")};
}

QFont LayoutFont(const QString& family, int pixelHeight) {
    const FaceKin kin = KinOf(family);
    QStringList families{family};
    if (!kin.englishName.isEmpty()) {
        families << kin.englishName;
    }
    QStringList fallbacks = JapaneseFallbackFamilies();
    if (!kin.notoFace.isEmpty()) {
        fallbacks.insert(fallbacks.size() - 1, kin.notoFace);
    }
    families << fallbacks << QStringLiteral("Sans Serif");
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelHeight);
    return font;
}

QFont WithJapaneseFallbacks(QFont font) {
    QStringList families = font.families();
    if (families.isEmpty()) {
        families << font.family();
    }
    for (const QString& fallback : JapaneseFallbackFamilies()) {
        if (!families.contains(fallback)) {
            families << fallback;
        }
    }
    font.setFamilies(families);
    return font;
}

}  // namespace qvb
