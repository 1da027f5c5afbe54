#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>

class QWidget;

namespace qvb {

// The fonts the window layouts name, each followed by what stands in for it
// where it is not installed (Linux: Noto CJK from fonts-noto-cjk). Heights in
// the layouts are character heights in pixels.
QFont MsPGothicFont(int pixelHeight);  // "ＭＳ Ｐゴシック"
QFont MsGothicFont(int pixelHeight);   // "ＭＳ ゴシック"
QFont TahomaFont(int pixelHeight);     // "Tahoma"

// The Windows colours the layouts name.
inline const QColor kClCream{0xFF, 0xFB, 0xF0};
inline const QColor kClBlue{0x00, 0x00, 0xFF};
inline const QColor kClRed{0xFF, 0x00, 0x00};
inline const QColor kClNavy{0x00, 0x00, 0x80};
inline const QColor kClBlack{0x00, 0x00, 0x00};

// Text colour of a label or static text (VCL Font.Color).
void SetTextColor(QWidget* widget, const QColor& color);
// Background of a form, panel or memo (VCL Color).
void SetBackgroundColor(QWidget* widget, const QColor& color);

// Places a window of its final size in the middle of the screen its owner is
// on (the primary screen without an owner), instead of over the owner.
void CentreOnScreen(QWidget* window);

}  // namespace qvb
