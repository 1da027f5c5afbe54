#pragma once

#include <QMainWindow>

#include <memory>

#include "app/log/log_pane.h"
#include "app/log/qt_host.h"
#include "app/settings/settings.h"
#include "app/widgets/qt_message_boxes.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace qvb {

class TAboutBox;

// The program's main window: it owns every setting, the log pane and the
// board data, and drives the start-up, the write and the close.
class TPL7QVBProgAppForm : public QMainWindow {
    Q_OBJECT
public:
    static inline const QString kFirmwareId = QStringLiteral("1050QVB00");

    explicit TPL7QVBProgAppForm(const QString& programPath, QWidget* parent = nullptr);
    ~TPL7QVBProgAppForm() override;

    // The About box lives for the whole run; the program entry creates it
    // right after this window.
    void SetAboutBox(TAboutBox* box);

    AppLog& Log() { return log_; }
    const Settings& CurrentSettings() const { return settings_; }
    const QString& IniPath() const { return IniPath_; }
    const QString& FirmwareId() const { return FirmwareId_; }

public slots:
    void FormShow();
    void FileSave1Execute();
    void FileExit1Execute();
    void HelpAbout1Execute();
    void MnClearClick();
    void N7Click();
    void ToolButton4Click();
    void N8Click();
    void MnSetConfigClick();
    void ESP32_RestartClick();
    void MnESP32ResetClick();
    void N5Click();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildPanels();
    void BuildLogPane();
    void FormCloseQuery();
    void TurnOnDiagnostics();

    // Components, named as in the layout.
    QAction* FileNew1 = nullptr;
    QAction* FileOpen1 = nullptr;
    QAction* FileSave1 = nullptr;
    QAction* FileSaveAs1 = nullptr;
    QAction* FileExit1 = nullptr;
    QAction* EditCut1 = nullptr;
    QAction* EditCopy1 = nullptr;
    QAction* EditPaste1 = nullptr;
    QAction* HelpAbout1 = nullptr;
    QAction* FileSaveItem = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QLabel* Sel_espota = nullptr;
    QLabel* Sel_firm = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    QtHost host_;
    QtMessageBoxes boxes_;
    std::unique_ptr<LogPane> logPane_;
    AppLog log_;
    QString programPath_;
    QString IniPath_;
    Settings settings_;
    QString FirmwareId_;
    TAboutBox* aboutBox_ = nullptr;
    bool shown_ = false;
};

}  // namespace qvb
