/*
 * Helpers that give widgets the fonts, colours and position a layout asks for. The font functions
 * differ only in the family list they hand to one shared builder, and the colour functions edit a
 * copy of the widget's palette and set it back, which keeps its other roles.
 */
#include "app/widgets/layout_style.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace qvb {

namespace {
QFont FontOf(const QStringList& families, int pixelHeight) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelHeight);
    return font;
}
}  // namespace

QFont MsPGothicFont(int pixelHeight) {
    return FontOf({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                   QStringLiteral("Noto Sans CJK JP")},
                  pixelHeight);
}

QFont MsGothicFont(int pixelHeight) {
    return FontOf({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
                   QStringLiteral("Noto Sans Mono CJK JP")},
                  pixelHeight);
}

QFont TahomaFont(int pixelHeight) {
    // Japanese captions in Tahoma come from the system's font linking on
    // Windows; the CJK family does that job elsewhere.
    return FontOf({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("Noto Sans CJK JP")},
                  pixelHeight);
}

void SetTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    // Labels draw with WindowText, edit fields with Text; setting both roles serves either kind.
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

void CentreOnScreen(QWidget* window) {
    const QWidget* owner = window->parentWidget();
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = window->frameGeometry();
    // The size is kept: an 800 x 600 frame in an available area of 1920 x 1040 at the origin lands
    // at (560, 220).
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

}  // namespace qvb
