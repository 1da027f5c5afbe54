#pragma once

#include <QFont>
#include <QString>

namespace qvb {

// A font of the layout by its Windows family name ("ＭＳ ゴシック", "ＭＳ 明朝",
// "ＭＳ Ｐゴシック", "Tahoma") at a pixel height, with fallbacks that carry the
// Japanese glyphs where the Windows fonts are absent.
QFont LayoutFont(const QString& family, int pixelHeight);

}  // namespace qvb
