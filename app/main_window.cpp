#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/log/utils.h"
#include "app/widgets/center_on_screen.h"
#include "app/widgets/layout_fonts.h"
#include "app/widgets/palette.h"
#include "app/widgets/plain_text_log_pane.h"
#include "dialogs/about_box.h"
#include "dialogs/qt_config_dialog_port.h"
#include "link/link_engine.h"
#include "ota/firmware_file.h"
#include "ota/qt_espota_dialog.h"
#include "ota/write_history.h"
#include "ota/write_history_dialog.h"
#include "ports/qt_com_port_dialog.h"
#include "resources/firmware/firmware_info.h"
#include "resources/firmware/firmware_resource.h"
#include "resources/icon_set.h"

namespace qvb {

namespace {

void Paint(QWidget* w, const QColor& background, const QColor& text = kClBlack) {
    SetBackgroundColor(w, background);
    SetTextColor(w, text);
}

QAction* MakeAction(QObject* owner, const char* name, const QString& text,
                    const QKeySequence& shortcut = {}) {
    auto* action = new QAction(text, owner);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

QLabel* MakeStaticText(QWidget* parent, const char* name, const QString& text, bool sunken) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    if (sunken) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    return label;
}

}  // namespace

MainWindow::MainWindow(const QString& programPath, QWidget* parent) : QMainWindow(parent) {
    // 1. The form from its layout.
    setObjectName(QStringLiteral("PL7QVBProgAppForm"));
    resize(851, 406);
    CenterOnScreen(*this);
    Paint(this, kClBtnFace);
    // For the whole application, so the About box and every dialog carry it too.
    QApplication::setWindowIcon(LoadIcon(QStringLiteral("app")));
    BuildActions();
    BuildMenus();
    BuildToolBar();
    BuildPanels();
    BuildLogPane();
    boxes_.SetMainWindow(this);
    // 2.-4. Diagnostic logging off, the settings path, the settings.
    log_.fDiagLog = 0;
    state_.programPath = programPath;
    state_.iniPath = IniPathFor(programPath);
    state_.settings = LoadSettings(state_.iniPath);
    sessionLog_ = std::make_unique<SessionLog>(QFileInfo(state_.iniPath).path(),
                                               QDateTime::currentDateTime());
    logPane_->SetCopy([log = sessionLog_.get()](const QString& line) { log->Append(line); });
    // 5.-6. The access point's password for the user, the uploader's password.
    state_.WiFi_AP.APPassword = state_.settings.ApPassword;
    // 7.-9. Timer resolution, the firmware carried, the caption.
    RaiseTimerResolution();
    state_.FirmwareId = MainState::kFirmwareId;
    const QString testMark = EmbeddedFirmwareInfo().testImage
                                 ? QStringLiteral(" [") + kTestImageMark + QStringLiteral("]")
                                 : QString();
    setWindowTitle(QStringLiteral("I/Fボード ファームウェアアップデート") +
                   QStringLiteral(" for MX-RT01") + QStringLiteral(" (") + state_.FirmwareId +
                   QStringLiteral(")") + testMark);
    BuildUpdater();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildActions() {
    FileNew1 = MakeAction(this, "FileNew1", QStringLiteral("新規作成(&N)"),
                          QKeySequence(Qt::CTRL | Qt::Key_N));
    FileOpen1 = MakeAction(this, "FileOpen1", QStringLiteral("開く(&O)"),
                           QKeySequence(Qt::CTRL | Qt::Key_O));
    // No handlers, so never enabled.
    FileNew1->setEnabled(false);
    FileOpen1->setEnabled(false);
    FileSave1 = MakeAction(this, "FileSave1", QStringLiteral("保存(&S)"),
                           QKeySequence(Qt::CTRL | Qt::Key_S));
    FileSaveAs1 = MakeAction(this, "FileSaveAs1", QStringLiteral("名前を付けて保存(&A)..."));
    FileExit1 = MakeAction(this, "FileExit1", QStringLiteral("終了(&X)"));
    EditCut1 = MakeAction(this, "EditCut1", QStringLiteral("切り取り(&T)"),
                          QKeySequence(Qt::CTRL | Qt::Key_X));
    EditCopy1 = MakeAction(this, "EditCopy1", QStringLiteral("コピー(&C)"),
                           QKeySequence(Qt::CTRL | Qt::Key_C));
    EditPaste1 = MakeAction(this, "EditPaste1", QStringLiteral("貼り付け(&P)"),
                            QKeySequence(Qt::CTRL | Qt::Key_V));
    HelpAbout1 = MakeAction(this, "HelpAbout1", QStringLiteral("バージョン情報(&A)..."));
    HelpAbout1->setIcon(LoadIcon(QStringLiteral("about")));
    FileExit1->setIcon(LoadIcon(QStringLiteral("exit")));
    for (QAction* action : {FileNew1, FileOpen1, FileSave1, FileSaveAs1, FileExit1, EditCut1,
                            EditCopy1, EditPaste1, HelpAbout1}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);  // short-cuts work without the action being in a menu
    }
    connect(FileSave1, &QAction::triggered, this, &MainWindow::FileSave1Execute);
    connect(FileSaveAs1, &QAction::triggered, this, &MainWindow::FileSave1Execute);
    connect(FileExit1, &QAction::triggered, this, &MainWindow::FileExit1Execute);
    connect(HelpAbout1, &QAction::triggered, this, &MainWindow::HelpAbout1Execute);
    // The standard edit actions act on whatever control has the focus.
    const auto onFocused = [](const char* method) {
        return [method] {
            if (QWidget* w = QApplication::focusWidget()) {
                QMetaObject::invokeMethod(w, method);
            }
        };
    };
    connect(EditCut1, &QAction::triggered, this, onFocused("cut"));
    connect(EditCopy1, &QAction::triggered, this, onFocused("copy"));
    connect(EditPaste1, &QAction::triggered, this, onFocused("paste"));
}

void MainWindow::BuildMenus() {
    auto* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    file->menuAction()->setStatusTip(QStringLiteral("ファイル関連のコマンド"));
    FileSaveItem =
        file->addAction(LoadIcon(QStringLiteral("write")), QStringLiteral("書き込み開始"));
    FileSaveItem->setObjectName(QStringLiteral("FileSaveItem"));
    connect(FileSaveItem, &QAction::triggered, FileSave1, &QAction::trigger);
    QAction* history = file->addAction(QStringLiteral("書き込み履歴..."));
    history->setObjectName(QStringLiteral("MnWriteHistory"));
    connect(history, &QAction::triggered, this, &MainWindow::MnWriteHistoryClick);
    file->addSeparator();
    QAction* exitItem = file->addAction(FileExit1->icon(), FileExit1->text());
    exitItem->setObjectName(QStringLiteral("FileExitItem"));
    connect(exitItem, &QAction::triggered, FileExit1, &QAction::trigger);

    QMenu* config = bar->addMenu(QStringLiteral("設定"));
    const auto item = [&](const char* name, const QString& text, bool visible, auto slot) {
        QAction* a = config->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setVisible(visible);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item("MnSetConfig", QStringLiteral("パラメータ設定..."), false, &MainWindow::MnSetConfigClick);
    config->addSeparator();
    item("ESP32_Restart", QStringLiteral("リスタート "), false, &MainWindow::ESP32_RestartClick);
    item("MnESP32Reset", QStringLiteral("リセット"), false, &MainWindow::MnESP32ResetClick);
    config->addSeparator();
    item("N5", QStringLiteral("テスト"), false, &MainWindow::N5Click);
    config->addSeparator();
    item("N7", QStringLiteral("実行ファイル再設定"), true, &MainWindow::N7Click)
        ->setStatusTip(QStringLiteral("espota.exeの再設定"));
    item("N8", QStringLiteral("書き込みファームウェア再設定"), false, &MainWindow::N8Click);

    QMenu* help = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->menuAction()->setStatusTip(QStringLiteral("ヘルプトピック"));
    QAction* aboutItem = help->addAction(HelpAbout1->icon(), HelpAbout1->text());
    aboutItem->setObjectName(QStringLiteral("HelpAboutItem"));
    connect(aboutItem, &QAction::triggered, HelpAbout1, &QAction::trigger);
}

void MainWindow::BuildToolBar() {
    auto* bar = addToolBar(QStringLiteral("ToolBar1"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFixedHeight(30);
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Paint(bar, kClCream);
    const auto button = [&](const char* name, const QString& text, const QString& hint,
                            const QString& icon, bool visible) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setIcon(LoadIcon(icon));
        b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly
                                             : Qt::ToolButtonTextBesideIcon);
        bar->addWidget(b)->setVisible(visible);
        return b;
    };
    const auto separator = [&](const char* name, int width, bool visible) {
        auto* s = new QWidget(bar);
        s->setObjectName(QLatin1String(name));
        s->setFixedWidth(width);
        bar->addWidget(s)->setVisible(visible);
    };
    ToolButton2 = button("ToolButton2", QStringLiteral("書き込み開始"),
                         QStringLiteral("書き込み開始"), QStringLiteral("write"), true);
    connect(ToolButton2, &QToolButton::clicked, FileSave1, &QAction::trigger);
    separator("ToolButton3", 8, false);
    QToolButton* setConfig = button("TBSetConfig", QString(), QStringLiteral("パラメータ設定"),
                                    QStringLiteral("write"), false);
    setConfig->setEnabled(false);
    connect(setConfig, &QToolButton::clicked, this, &MainWindow::MnSetConfigClick);
    QToolButton* reload =
        button("ToolButton4", QStringLiteral("再設定"), QStringLiteral("読み込みファイル再設定"),
               QStringLiteral("reload"), false);
    connect(reload, &QToolButton::clicked, this, &MainWindow::ToolButton4Click);
    separator("ToolButton1", 38, true);
    QToolButton* exit =
        button("TBExit", QStringLiteral("Exit"), QStringLiteral("アプリケーションの終了"),
               QStringLiteral("exit"), true);
    connect(exit, &QToolButton::clicked, FileExit1, &QAction::trigger);
}

void MainWindow::BuildPanels() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    auto* panel4 = new QFrame(central);
    panel4->setObjectName(QStringLiteral("Panel4"));
    panel4->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel4->setFixedHeight(147);
    Paint(panel4, kClCream);
    auto* panels = new QVBoxLayout(panel4);

    auto* panel5 = new QFrame(panel4);
    panel5->setObjectName(QStringLiteral("Panel5"));
    panel5->setFixedHeight(80);
    auto* top = new QVBoxLayout(panel5);
    QLabel* title1 =
        MakeStaticText(panel5, "StaticText1", QStringLiteral("実行ファイル(espota.exe)"), false);
    Paint(title1, kClCream, kClBlue);
    Sel_espota = MakeStaticText(panel5, "Sel_espota", QString(), true);
    Sel_espota->setFont(LayoutFont(QStringLiteral("ＭＳ 明朝"), 19));
    Paint(Sel_espota, kClCream, kClBlue);
    top->addWidget(title1);
    top->addWidget(Sel_espota);

    auto* panel6 = new QFrame(panel4);
    panel6->setObjectName(QStringLiteral("Panel6"));
    auto* bottom = new QVBoxLayout(panel6);
    QLabel* title2 = MakeStaticText(panel6, "StaticText2",
                                    QStringLiteral("書き込むファームウェアバージョン"), false);
    Sel_firm = MakeStaticText(panel6, "Sel_firm", QString(), true);
    Sel_firm->setFixedWidth(193);
    bottom->addWidget(title2);
    bottom->addWidget(Sel_firm, 0, Qt::AlignRight);

    panels->addWidget(panel5);
    panels->addWidget(panel6);
    column->addWidget(panel4);

    Memo1 = new QPlainTextEdit(central);
    column->addWidget(Memo1);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
}

void MainWindow::BuildLogPane() {
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFont(LayoutFont(QStringLiteral("ＭＳ ゴシック"), 18));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Paint(Memo1, kClCream);
    auto* popup = new QMenu(Memo1);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* clear = popup->addAction(QStringLiteral("クリア"));
    clear->setObjectName(QStringLiteral("MnClear"));
    connect(clear, &QAction::triggered, this, &MainWindow::MnClearClick);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, popup,
            [this, popup](const QPoint& at) { popup->popup(Memo1->mapToGlobal(at)); });
    logPane_ = std::make_unique<PlainTextLogPane>(Memo1);
    log_.SetPane(logPane_.get());
}

QString MainWindow::IniPathFor(const QString& programPath) {
    return MakeIniPath(programPath, FirmwareFolder(0, programPath, QString()));
}

void MainWindow::ShowAtStart() {
    show();
    // After the window has painted, as the first show of the layout does.
    QMetaObject::invokeMethod(this, &MainWindow::FormShow, Qt::QueuedConnection);
}

// A close that comes while an operation runs (the close box of a disabled
// window, a second signal) is dropped, as the original's disabled window
// could not be closed either; the operation would lose its engine.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (updater_->Busy()) {
        event->ignore();
        return;
    }
    FormCloseQuery();
    event->accept();  // otherwise the close is never refused
}

void MainWindow::Stop() {
    updater_->RequestStop();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible() && dialog->isModal()) {
            dialog->reject();
        }
    }
}

void MainWindow::EndSession() {
    Stop();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void MainWindow::CloseIfStillOpen() {
    if (!updater_->Closed()) {
        FormCloseQuery();
    }
}

void MainWindow::BuildUpdater() {
    const auto makeEngine = [this](const Settings& s, LogPane* memo) {
        return std::make_unique<link::LinkEngine>(
            nullptr, s.TCPPort, s.fTCPServer, s.TCPServPort, s.TCPServAddr, s.UseUSB, s.ComPort,
            s.ComSpeed, s.Parity, memo,
            link::LinkSeams{host_, boxes_, state_.iniPath, {}, s.ComPortName});
    };
    ui_ = std::make_unique<UpdaterUi>(UpdaterUi{
        .boxes = boxes_,
        .waitDialogs = waitDialogs_,
        .writeUi = writeUi_,
        .toolRunner = toolRunner_,
        .ports = ports_,
        .memo = logPane_.get(),
        .setStatusText = [this](const QString& text) { statusBar()->showMessage(text); },
        .setEnabled = [this](bool on) { setEnabled(on); },
        // After the operation that asks has returned, as a posted close would.
        .requestClose =
            [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); },
        .showSelection =
            [this](const QString& espota, const QString& firmware) {
                Sel_espota->setText(espota);
                if (!firmware.isEmpty()) {
                    Sel_firm->setText(firmware);
                }
            },
        .setWriteCommandAvailable = [this](bool on) { SetWriteCommandAvailable(on); },
        .makeComPortDialog = [this] { return std::make_unique<QtComPortDialog>(this, ports_); },
        .makeEspotaDialog = [this] { return std::make_unique<QtEspotaDialog>(this, boxes_); },
        .makeConfigDialog = [this] { return std::make_unique<QtConfigDialogPort>(boxes_, this); },
        .makeEngine = makeEngine,
        .adapters = [] { return ReadNetworkAdapters(); },
        .firmwareResource = FirmwareResourcePath(),
        .testFirmware = EmbeddedFirmwareInfo().testImage,
    });
    updater_ = std::make_unique<Updater>(host_, log_, state_, *ui_);
}

// The write command is the tool button and the menu item; its short-cuts
// follow, so a write that asked for a restart of the program cannot be
// started again from the keyboard either.
void MainWindow::SetWriteCommandAvailable(bool available) {
    ToolButton2->setEnabled(available);
    FileSaveItem->setVisible(available);
    FileSave1->setEnabled(available);
    FileSaveAs1->setEnabled(available);
}

void MainWindow::FormCloseQuery() {
    updater_->FormCloseQuery();
}

void MainWindow::FormShow() {
    updater_->FormShow();
}

void MainWindow::FileSave1Execute() {
    updater_->FileSave1Execute();
}

void MainWindow::FileExit1Execute() {
    close();
}

void MainWindow::SetTestFirmwareAccepted(bool accepted) {
    ui_->testFirmwareAccepted = accepted;
}

void MainWindow::SetAboutBox(AboutBox* box) {
    aboutBox_ = box;
    aboutBox_->SetDiagnosticSwitch([this] { updater_->TurnOnDiagnostics(); });
}

void MainWindow::HelpAbout1Execute() {
    if (aboutBox_) {
        aboutBox_->exec();
    }
}

void MainWindow::MnClearClick() {
    logPane_->Clear();
}

void MainWindow::N7Click() {
    updater_->N7Click();
}

void MainWindow::ToolButton4Click() {
    N7Click();
}

void MainWindow::N8Click() {}

void MainWindow::MnWriteHistoryClick() {
    WriteHistoryDialog dialog(this, WriteHistoryPath(QFileInfo(state_.iniPath).path()));
    dialog.exec();
}

void MainWindow::MnSetConfigClick() {
    updater_->MnSetConfigClick();
}

void MainWindow::ESP32_RestartClick() {
    updater_->ESP32_RestartClick();
}

void MainWindow::MnESP32ResetClick() {
    updater_->MnESP32ResetClick();
}

void MainWindow::N5Click() {
    updater_->N5Click();
}

void MainWindow::Timer1Timer() {
    updater_->Timer1Timer();
}

}  // namespace qvb
