#pragma once

// Header only and free of widgets: texts that carry a colour are made where
// no widget library is linked (the headless program).
#include <QColor>

namespace qvb {

// The Windows colours the layouts name (clCream, clBtnFace, clSkyBlue ...).
inline const QColor kClCream{0xFF, 0xFB, 0xF0};
inline const QColor kClBtnFace{0xF0, 0xF0, 0xF0};
inline const QColor kClSkyBlue{0xA6, 0xCA, 0xF0};
inline const QColor kClBlue{0x00, 0x00, 0xFF};
inline const QColor kClRed{0xFF, 0x00, 0x00};
inline const QColor kClNavy{0x00, 0x00, 0x80};
inline const QColor kClBlack{0x00, 0x00, 0x00};

}  // namespace qvb
