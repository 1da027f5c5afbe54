#include "ports/qt_com_port_dialog.h"

#include <QCheckBox>
#include <QListWidget>

#include "app/widgets/radio_group.h"

namespace qvb {

QtComPortDialog::QtComPortDialog(QWidget* owner, const PortSource& source)
    : dialog_(std::make_unique<ComPortWindow>(owner, source)) {}

void QtComPortDialog::Prepare(const QString& caption) {
    dialog_->setWindowTitle(caption);
    dialog_->CBNoVerCheck->setChecked(false);
    dialog_->CBNoVerCheck->setEnabled(false);
    dialog_->RGParity->setEnabled(false);
    dialog_->LBComPort->setSelectionMode(QAbstractItemView::SingleSelection);
    dialog_->USE_USBOTA->setChecked(false);
}

bool QtComPortDialog::Exec() {
    return dialog_->exec() == QDialog::Accepted;
}

bool QtComPortDialog::NoVerCheck() const {
    return dialog_->CBNoVerCheck->isChecked();
}

bool QtComPortDialog::UsbOta() const {
    return dialog_->USE_USBOTA->isChecked();
}

void QtComPortDialog::SetUsbOta(bool on) {
    dialog_->USE_USBOTA->setChecked(on);
}

}  // namespace qvb
