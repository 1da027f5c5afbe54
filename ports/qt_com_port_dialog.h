/*
 * Forwards ComPortDialog calls to an owned ComPortWindow, so callers work with codes and entry
 * indexes and not with widgets. Calls the window answers itself are passed on inline; those that
 * touch its widgets are in the source file. No copy of the choices is kept here.
 */
#pragma once

#include <memory>

#include "ports/com_port_dialog.h"
#include "ports/com_port_window.h"

namespace qvb {

// The start-up connection's view of ComPortWindow.
class QtComPortDialog final : public ComPortDialog {
public:
    QtComPortDialog(QWidget* owner, const PortSource& source);

    void Prepare(const QString& caption) override;
    void AddPortEntries(const ComPortList& ports) override { dialog_->AddPortEntries(ports); }
    int EntryCount() const override { return dialog_->EntryCount(); }
    QString EntryText(int index) const override { return dialog_->EntryText(index); }
    void ChooseEntry(int index) override { dialog_->ChooseEntry(index); }
    int ChosenEntry() const override { return dialog_->ChosenEntry(); }
    void SetSpeedCode(int code) override { dialog_->SetSpeedCode(code); }
    int SpeedCode() const override { return dialog_->SpeedCode(); }
    void SetParityCode(int code) override { dialog_->SetParityCode(code); }
    int ParityCode() const override { return dialog_->ParityCode(); }
    // True only when the dialog was accepted; cancelling gives false.
    bool Exec() override;
    bool NoVerCheck() const override;
    bool UsbOta() const override;
    void SetUsbOta(bool on) override;

private:
    // Lives as long as this object, so choices can still be read after Exec returns.
    std::unique_ptr<ComPortWindow> dialog_;
};

}  // namespace qvb
