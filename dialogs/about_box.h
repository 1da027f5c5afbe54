#pragma once

#include "dialogs/icon_click_switch.h"
#include "dialogs/version_string.h"
#include "resources/firmware/firmware_info.h"

#include <QDialog>

#include <functional>

class QLabel;

namespace qvb {

// "バージョン情報": the program's product name, version, copyright and
// description, and the embedded firmware's version and SHA-256 (with the
// test-image mark when it is the generated one). Made by the main window on its first use
// and shown modally from then on; its program icon hides the switch that turns diagnostic
// logging on.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    using VersionReader = std::function<QString(int index)>;

    explicit AboutBox(QWidget* owner = nullptr,
                      const VersionReader& readVersion = &ReadVersionString,
                      const FirmwareInfo& firmware = EmbeddedFirmwareInfo());

    // What the hidden switch turns on (the main window's and the link's
    // diagnostic logs); called on every click once the switch is armed.
    void SetDiagnosticSwitch(std::function<void()> turnOn);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IconClickSwitch iconSwitch_;
    QLabel* programIcon_ = nullptr;
};

}  // namespace qvb
