#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace qvb {

// The faces that carry the Japanese glyphs a face lacks, Japanese ones only:
// on a Windows whose language is not Japanese, Qt's own fall-back for kanji is
// a Chinese face with other glyph shapes.
QStringList JapaneseFallbackFamilies();

// A font of the layout by its Windows family name ("ＭＳ ゴシック", "ＭＳ 明朝",
// "ＭＳ Ｐゴシック", "Tahoma") at a pixel height, followed by its English name
// and the Japanese fall-backs.
QFont LayoutFont(const QString& family, int pixelHeight);

// font with the Japanese fall-backs after its own families (the program's
// default font, which the menus and message boxes take).
QFont WithJapaneseFallbacks(QFont font);

}  // namespace qvb
