#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace qvb {

class PortSource;
class RadioGroup;
class ComPortList;

// The COM port dialog: the user picks the serial port and the speed; the
// stored parity is shown but cannot be changed by the user. "Open" accepts,
// "キャンセル", Esc and the close box reject. The list follows device changes
// while the dialog is open.
class ComPortWindow final : public QDialog {
    Q_OBJECT
public:
    // The source is asked again on every device change: it must outlive the dialog.
    ComPortWindow(QWidget* owner, const PortSource& source);

    // Appends one entry per record, in the enumerator's order.
    void AddPortEntries(const ComPortList& ports);
    // Replaces the entries from a fresh enumeration and chooses again the
    // entry shownPortLabel shows, or the first one when it is gone.
    void RefillPortList();

    int EntryCount() const;
    QString EntryText(int index) const;
    // Chooses an entry and shows it in shownPortLabel; -1 chooses none.
    void ChooseEntry(int index);
    // -1 while no entry is chosen.
    int ChosenEntry() const;
    QString ShownPort() const;

    // The settings' comSpeedCode and parityCode (see com_speed.h).
    void SetSpeedCode(int code);
    int SpeedCode() const;
    void SetParityCode(int code);
    int ParityCode() const;

    QPushButton* openButton;
    QPushButton* cancelButton;
    QFrame* panel;
    QLabel* portCaption;
    QLabel* shownPortLabel;
    QListWidget* portList;
    RadioGroup* speedGroup;
    RadioGroup* parityGroup;
    QPushButton* deviceManagerButton;
    QCheckBox* noVersionCheckBox;  // never shown
    QCheckBox* usbModeBox;         // never shown: the USB-mode request of the board check

private:
    void BuildControls();
    void UpdateOpenButton();

    const PortSource& source_;
};

}  // namespace qvb
