#pragma once

#include "core/message_boxes.h"

class QWidget;

namespace qvb {

// Real modal message boxes. The owner is the main window when one is set.
class QtMessageBoxes final : public MessageBoxes {
public:
    void SetMainWindow(QWidget* window) { mainWindow_ = window; }

    Answer Show(const Request& request) override;
    void Beep() override;

private:
    QWidget* mainWindow_ = nullptr;
};

}  // namespace qvb
