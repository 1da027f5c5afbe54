#pragma once

#include <QMainWindow>

#include <memory>

#include "board/main_state.h"
#include "core/log_pane.h"
#include "core/qt_host.h"
#include "core/session_log.h"
#include "ota/process_tool_runner.h"
#include "ota/qt_wait_dialog.h"
#include "ota/qt_write_ui.h"
#include "ports/port_source.h"
#include "updater/updater.h"
#include "widgets/plain_text_log_pane.h"
#include "widgets/qt_message_boxes.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace qvb {

class AboutBox;

// The program's main window: it owns every setting, the log pane and the
// board data, and drives the start-up, the write and the close.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(const QString& programPath, QWidget* parent = nullptr);

    ~MainWindow() override;

    // The program's first show: the window appears, then the text faces are
    // set and the start-up runs.
    void ShowAtStart();
    // The faces of the uploader's path and of the log pane. Each opens a CJK
    // font of its own, some 5 ms apiece, and neither shows text before the
    // start-up, so the first show goes without them.
    void SetTextFaces();

    // The About box lives for the rest of the run once made: this one, or
    // the window's own, made on its first use.
    void SetAboutBox(AboutBox* box);

    // The system asks the program to end (a signal): the close when idle,
    // else the running operation ends first. Dialogs waiting for the user
    // are cancelled, since nobody may be there to answer them.
    void Stop();
    // The session ends: the same, but the close (when idle) runs before this
    // returns, as the system may end the process right after.
    void EndSession();
    // The close-time restore for a program whose event loop ended before
    // its window was closed.
    void CloseIfStillOpen();
    // Set by the test set-ups (--accept-test-firmware): a write of the
    // generated test image then asks no one.
    void SetTestFirmwareAccepted(bool accepted);

    AppLog& Log() { return log_; }
    const Settings& CurrentSettings() const { return state_.settings; }
    const QString& IniPath() const { return state_.iniPath; }

public slots:
    void RunStartup();
    void StartWrite();
    void ExitProgram();
    void ShowAbout();
    void ClearLog();
    void ReselectEspota();
    void ShowWriteHistory();
    void EditBoardParameters();
    void RestartBoard();
    void ResetBoard();
    void ShowNetworkAdapters();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildPanels();
    void BuildLogPane();
    void CloseUpdater();
    void BuildUpdater();
    void SetWriteCommandAvailable(bool available);

    QAction* newAction_ = nullptr;
    QAction* openAction_ = nullptr;
    // "保存" and "名前を付けて保存" (Ctrl+S) are kept from the menu layout
    // technicians know; both start the write.
    QAction* saveStartsWriteAction_ = nullptr;
    QAction* saveAsStartsWriteAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* cutAction_ = nullptr;
    QAction* copyAction_ = nullptr;
    QAction* pasteAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* writeMenuItem_ = nullptr;
    QToolButton* writeButton_ = nullptr;
    QLabel* espotaPath_ = nullptr;
    QLabel* firmwareVersion_ = nullptr;
    QPlainTextEdit* logView_ = nullptr;

    QtHost host_;
    QtMessageBoxes boxes_;
    // Outlives the pane that copies into it.
    std::unique_ptr<SessionLog> sessionLog_;
    std::unique_ptr<PlainTextLogPane> logPane_;
    AppLog log_;
    MainState state_;
    QtWaitDialogFactory waitDialogs_{this};
    QtWriteUi writeUi_{this};
    ProcessToolRunner toolRunner_{host_, boxes_};
    SystemPortSource ports_;
    std::unique_ptr<UpdaterUi> ui_;
    std::unique_ptr<Updater> updater_;
    AboutBox* aboutBox_ = nullptr;
};

}  // namespace qvb
