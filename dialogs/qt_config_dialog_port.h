#pragma once

#include "board/parameter_setting.h"
#include "widgets/file_picker.h"

#include <utility>

class QWidget;

namespace qvb {

class MessageBoxes;

// The parameter setting's dialog as a real ConfigDialog: a new one over the
// main window for every run, destroyed when the run ends.
class QtConfigDialogPort final : public ConfigDialogPort {
public:
    explicit QtConfigDialogPort(MessageBoxes& boxes, QWidget* mainWindow,
                                FilePicker picker = &PickFileWithDialog)
        : boxes_(boxes), mainWindow_(mainWindow), picker_(std::move(picker)) {}

    bool Run(ConfigDialogValues& inOut) override;

private:
    MessageBoxes& boxes_;
    QWidget* mainWindow_;
    FilePicker picker_;
};

}  // namespace qvb
