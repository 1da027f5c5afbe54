/*
 * Drives one ComPortWindow that is kept between runs, so Prepare puts its title, check boxes and
 * selection mode back to a known state before the dialog is shown. Exec blocks until the dialog
 * closes, and the answers are then read straight from the widgets.
 */
#include "ports/qt_com_port_dialog.h"

#include <QCheckBox>
#include <QListWidget>

#include "widgets/radio_group.h"

namespace qvb {

QtComPortDialog::QtComPortDialog(QWidget* owner, const PortSource& source)
    : dialog_(std::make_unique<ComPortWindow>(owner, source)) {}

void QtComPortDialog::Prepare(const QString& caption) {
    dialog_->setWindowTitle(caption);
    dialog_->noVersionCheckBox->setChecked(false);
    dialog_->noVersionCheckBox->setEnabled(false);
    dialog_->parityGroup->setEnabled(false);
    dialog_->portList->setSelectionMode(QAbstractItemView::SingleSelection);
    dialog_->usbModeBox->setChecked(false);
}

bool QtComPortDialog::Exec() {
    return dialog_->exec() == QDialog::Accepted;
}

bool QtComPortDialog::NoVerCheck() const {
    return dialog_->noVersionCheckBox->isChecked();
}

bool QtComPortDialog::UsbOta() const {
    return dialog_->usbModeBox->isChecked();
}

// Call after Prepare, which clears this box.
void QtComPortDialog::SetUsbOta(bool on) {
    dialog_->usbModeBox->setChecked(on);
}

}  // namespace qvb
