/*
 * Centres the window's outer frame, title bar included, within the screen area that taskbars and
 * docks leave free.
 */
#include "widgets/center_on_screen.h"

#include <QScreen>
#include <QWidget>

namespace qvb {

void CenterOnScreen(QWidget& window) {
    if (const QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

}  // namespace qvb
