#pragma once

#include <QColor>

#include "widgets/layout_colors.h"

class QWidget;

namespace qvb {

// Text colour of a label or memo (VCL Font.Color).
void SetTextColor(QWidget* widget, const QColor& color);
// Background of a form or memo (VCL Color).
void SetBackgroundColor(QWidget* widget, const QColor& color);

}  // namespace qvb
