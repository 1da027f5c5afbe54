#pragma once

class QWidget;

namespace qvb {

// Moves a window to the middle of the screen it is on.
void CenterOnScreen(QWidget& window);

}  // namespace qvb
