#pragma once

#include "board/config_values.h"
#include "widgets/file_picker.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace qvb {

class HexSpinBox;
class MessageBoxes;
class RadioGroup;

// "プログラムの設定": the tool paths and serial-write options of the settings
// file, and the board's Wi-Fi and TCP/IP parameters. The dialog keeps no data
// of its own; its logic is limited to enabling the SPIFFS controls, picking and
// dropping files and reading the SPIFFS offset out of a partition table.
class ConfigDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConfigDialog(MessageBoxes& boxes, QWidget* owner = nullptr,
                          FilePicker picker = &PickFileWithDialog);

    void Load(const ConfigDialogValues& values);
    ConfigDialogValues Values() const;

    // Refuses an uploader path the uploader selection would refuse (a
    // relative one is taken from the program's folder), and an SSID or
    // password the board's parameter frame cannot hold; the dialog then
    // stays open.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class FolderRule { Always, OnlyWhenPathSet };

    QWidget* BuildUsbPage();
    QWidget* BuildOtaPage();
    QWidget* BuildWifiGroup();
    QWidget* BuildTcpIpGroup();
    QToolButton* MakeBrowseButton(const char* name, QWidget* parent);

    void UpdateSpiffsControls();
    bool PickInto(QLineEdit* edit, const QString& filter, FolderRule rule);
    void PickPartitionTable();
    void DropProgram(QLineEdit* edit, const QStringList& paths);
    void DropPartitionTable(const QStringList& paths);
    void ReadSpiffsOffsetFrom(const QString& path);
    bool CheckFitsInFrame(const QString& text, const QString& what, QWidget* control);
    bool CheckEspota();

    MessageBoxes& boxes_;
    FilePicker picker_;
    // The shared file-open dialog keeps its initial folder between uses.
    QString openFolder_;

    QTabWidget* pages_;
    QWidget* otaPage_ = nullptr;
    QLineEdit* espTool_ = nullptr;
    RadioGroup* spiSpeed_ = nullptr;
    RadioGroup* spiMode_ = nullptr;
    RadioGroup* uploadSpeed_ = nullptr;
    QCheckBox* useSpiffs_ = nullptr;
    QLabel* partitionLabel_ = nullptr;
    QLineEdit* partitionFile_ = nullptr;
    QToolButton* partitionBrowse_ = nullptr;
    QLabel* offsetLabel_ = nullptr;
    HexSpinBox* spiffsOffset_ = nullptr;
    QLineEdit* espOta_ = nullptr;
    QString loadedEspOta_;  // Settings::espOtaPath as loaded
    QCheckBox* apMode_ = nullptr;
    QComboBox* ssid_ = nullptr;
    QLineEdit* password_ = nullptr;
    RadioGroup* dhcp_ = nullptr;
    std::array<QSpinBox*, 4> ip_{};
    QSpinBox* tcpPort_ = nullptr;
    std::array<QSpinBox*, 4> mask_{};
};

}  // namespace qvb
