/*
 * Recolours a widget through a copy of its palette, keeping the other roles. Each colour goes to
 * two roles because labels and forms paint with one and text edits with the other.
 */
#include "widgets/palette.h"

#include <QPalette>
#include <QWidget>

namespace qvb {

void SetTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

void SetBackgroundColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
    // Without this a plain child widget would not paint its Window colour.
    widget->setAutoFillBackground(true);
}

}  // namespace qvb
