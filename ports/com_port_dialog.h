#pragma once

#include <QString>

namespace qvb {

class ComPortList;

// The COM port dialog as the start-up connection drives it.
class ComPortDialog {
public:
    virtual ~ComPortDialog() = default;

    // Caption, parity shown but fixed, the hidden boxes unchecked.
    virtual void Prepare(const QString& caption) = 0;
    // One entry per port, in the enumerator's order ("COM3(USB Serial Device)").
    virtual void AddPortEntries(const ComPortList& ports) = 0;
    virtual int EntryCount() const = 0;
    virtual QString EntryText(int index) const = 0;
    // Chooses the entry and shows it above the list.
    virtual void ChooseEntry(int index) = 0;
    // -1 while none is chosen.
    virtual int ChosenEntry() const = 0;
    virtual void SetSpeedCode(int code) = 0;
    virtual int SpeedCode() const = 0;
    virtual void SetParityCode(int code) = 0;
    virtual int ParityCode() const = 0;
    // Modal; true for "Open".
    virtual bool Exec() = 0;
    // The hidden boxes: "No Version Check" and the USB-mode request.
    virtual bool NoVerCheck() const = 0;
    virtual bool UsbOta() const = 0;
    virtual void SetUsbOta(bool on) = 0;
};

}  // namespace qvb
