#pragma once

#include <QColor>

class QWidget;

namespace qvb {

// The Windows colours the layouts name (clCream, clBtnFace, clSkyBlue ...).
inline const QColor kClCream{0xFF, 0xFB, 0xF0};
inline const QColor kClBtnFace{0xF0, 0xF0, 0xF0};
inline const QColor kClSkyBlue{0xA6, 0xCA, 0xF0};
inline const QColor kClBlue{0x00, 0x00, 0xFF};
inline const QColor kClRed{0xFF, 0x00, 0x00};
inline const QColor kClNavy{0x00, 0x00, 0x80};
inline const QColor kClBlack{0x00, 0x00, 0x00};

// Text colour of a label or memo (VCL Font.Color).
void SetTextColor(QWidget* widget, const QColor& color);
// Background of a form or memo (VCL Color).
void SetBackgroundColor(QWidget* widget, const QColor& color);

}  // namespace qvb
