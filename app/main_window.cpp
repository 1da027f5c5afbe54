/*
 * Builds the main window in code and hands its commands to one Updater, which does the work.
 * Actions are made first, then the menus, tool bar and panels that use them, and last the updater,
 * which takes the finished parts. The updater reaches back through the callbacks in ui_: they fill
 * the labels, enable the window, open dialogs and ask for a close. Start-up begins after the first
 * paint, and the updater is closed from closeEvent or, once the event loop has ended, from
 * CloseIfStillOpen.
 */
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
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/start_after_first_paint.h"
#include "core/timer_resolution.h"
#include "dialogs/about_box.h"
#include "dialogs/qt_config_dialog_port.h"
#include "ota/network_facts.h"
#include "ota/qt_espota_dialog.h"
#include "ota/write_history.h"
#include "ota/write_history_dialog.h"
#include "ports/qt_com_port_dialog.h"
#include "resources/firmware/firmware_info.h"
#include "resources/firmware/firmware_resource.h"
#include "resources/icon_set.h"
#include "updater/program_start.h"
#include "widgets/center_on_screen.h"
#include "widgets/layout_fonts.h"
#include "widgets/palette.h"
#include "widgets/plain_text_log_pane.h"

namespace qvb {

namespace {

// How long a window that is not painted (started minimized) waits for its
// start-up; a painted one starts right after its first paint.
constexpr int kStartupWithoutPaintMs = 1000;

void Paint(QWidget* w, const QColor& background, const QColor& text = kClBlack) {
    SetBackgroundColor(w, background);
    SetTextColor(w, text);
}

// The action belongs to owner, which deletes it. With no shortcut argument the key sequence is
// empty and the action has no key of its own.
QAction* MakeAction(QObject* owner, const char* name, const QString& text,
                    const QKeySequence& shortcut = {}) {
    auto* action = new QAction(text, owner);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

// The label is centred in both cases; sunken adds the frame that marks a value, such as the
// uploader's path, apart from a plain title.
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
    setObjectName(QStringLiteral("mainWindow"));
    resize(851, 406);
    CenterOnScreen(*this);
    Paint(this, kClBtnFace);
    // For the whole application, so the About box and every dialog carry it too.
    QApplication::setWindowIcon(LoadIcon(QStringLiteral("app")));
    // The order of the next five calls matters. The menus and the tool bar copy icons and texts
    // from the actions, the tool bar takes its write icon from the menu item, and the log pane
    // wraps the view that BuildPanels creates.
    BuildActions();
    BuildMenus();
    BuildToolBar();
    BuildPanels();
    BuildLogPane();
    boxes_.SetMainWindow(this);
    // At 0, WriteLog passes on a line just when its second argument is not 0. The diagnostic
    // switch in the About box leads to TurnOnDiagnostics.
    log_.fDiagLog = 0;
    // Comes before the session log and the updater, because both take state_.iniPath.
    LoadProgramState(state_, programPath, SettingsPathFor(programPath));
    // The session log is given the settings file's folder, the one the write history is also
    // looked up in, and the time of this start.
    sessionLog_ = std::make_unique<SessionLog>(QFileInfo(state_.iniPath).path(),
                                               QDateTime::currentDateTime());
    // The lambda keeps a plain pointer, so sessionLog_ must stay alive and in place for as long as
    // the pane copies lines to it.
    logPane_->SetCopy([log = sessionLog_.get()](const QString& line) { log->Append(line); });
    RaiseTimerResolution();
    state_.firmwareId = MainState::kFirmwareId;
    // Empty for a normal image. For the test image it is a space and the tag, so the title then
    // ends with the firmware id in brackets followed by that tag.
    const QString testMark =
        EmbeddedFirmwareIsTestImage() ? QStringLiteral(" ") + kTestImageTag : QString();
    setWindowTitle(QStringLiteral("I/Fボード ファームウェアアップデート") +
                   QStringLiteral(" for MX-RT01") + QStringLiteral(" (") + state_.firmwareId +
                   QStringLiteral(")") + testMark);
    // Runs last, as it stores logPane_.get() and state_.iniPath as they are at this moment; called
    // earlier, it would pass on a null pane and an unset path.
    BuildUpdater();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildActions() {
    newAction_ = MakeAction(this, "newAction", QStringLiteral("新規作成(&N)"),
                            QKeySequence(Qt::CTRL | Qt::Key_N));
    openAction_ = MakeAction(this, "openAction", QStringLiteral("開く(&O)"),
                             QKeySequence(Qt::CTRL | Qt::Key_O));
    // No handlers, so never enabled.
    newAction_->setEnabled(false);
    openAction_->setEnabled(false);
    // Both save actions start the firmware write and save no document. They carry the write
    // command's short-cut, which is why SetWriteCommandAvailable has to switch them as well.
    saveStartsWriteAction_ = MakeAction(this, "saveStartsWriteAction", QStringLiteral("保存(&S)"),
                                        QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAsStartsWriteAction_ =
        MakeAction(this, "saveAsStartsWriteAction", QStringLiteral("名前を付けて保存(&A)..."));
    exitAction_ = MakeAction(this, "exitAction", QStringLiteral("終了(&X)"));
    cutAction_ = MakeAction(this, "cutAction", QStringLiteral("切り取り(&T)"),
                            QKeySequence(Qt::CTRL | Qt::Key_X));
    copyAction_ = MakeAction(this, "copyAction", QStringLiteral("コピー(&C)"),
                             QKeySequence(Qt::CTRL | Qt::Key_C));
    pasteAction_ = MakeAction(this, "pasteAction", QStringLiteral("貼り付け(&P)"),
                              QKeySequence(Qt::CTRL | Qt::Key_V));
    aboutAction_ = MakeAction(this, "aboutAction", QStringLiteral("バージョン情報(&A)..."));
    aboutAction_->setIcon(LoadIcon(QStringLiteral("about")));
    exitAction_->setIcon(LoadIcon(QStringLiteral("exit")));
    for (QAction* action :
         {newAction_, openAction_, saveStartsWriteAction_, saveAsStartsWriteAction_, exitAction_,
          cutAction_, copyAction_, pasteAction_, aboutAction_}) {
        // With the window as its context, a short-cut works whichever of the window's controls has
        // the focus.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);  // short-cuts work without the action being in a menu
    }
    connect(saveStartsWriteAction_, &QAction::triggered, this, &MainWindow::StartWrite);
    connect(saveAsStartsWriteAction_, &QAction::triggered, this, &MainWindow::StartWrite);
    connect(exitAction_, &QAction::triggered, this, &MainWindow::ExitProgram);
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::ShowAbout);
    // The standard edit actions act on whatever control has the focus.
    const auto onFocused = [](const char* method) {
        // The inner lambda keeps the pointer and not a copy of the text, so the method name must
        // outlive the connection. The string literals passed below do.
        return [method] {
            if (QWidget* w = QApplication::focusWidget()) {
                // The slot is looked up by name at run time. A focused control without a slot of
                // that name makes the call fail and nothing happens, so no check of the control's
                // type is needed.
                QMetaObject::invokeMethod(w, method);
            }
        };
    };
    connect(cutAction_, &QAction::triggered, this, onFocused("cut"));
    connect(copyAction_, &QAction::triggered, this, onFocused("copy"));
    connect(pasteAction_, &QAction::triggered, this, onFocused("paste"));
}

void MainWindow::BuildMenus() {
    auto* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));

    QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    file->menuAction()->setStatusTip(QStringLiteral("ファイル関連のコマンド"));
    writeMenuItem_ =
        file->addAction(LoadIcon(QStringLiteral("write")), QStringLiteral("書き込み開始"));
    writeMenuItem_->setObjectName(QStringLiteral("writeMenuItem"));
    // The menu item is an action of its own that passes the click on. Menu item, tool button and
    // Ctrl+S therefore all arrive at StartWrite through saveStartsWriteAction_.
    connect(writeMenuItem_, &QAction::triggered, saveStartsWriteAction_, &QAction::trigger);
    QAction* history = file->addAction(QStringLiteral("書き込み履歴..."));
    history->setObjectName(QStringLiteral("writeHistoryMenuItem"));
    connect(history, &QAction::triggered, this, &MainWindow::ShowWriteHistory);
    QAction* networkCheck = file->addAction(QStringLiteral("ネットワーク診断..."));
    networkCheck->setObjectName(QStringLiteral("networkCheckMenuItem"));
    // updater_ is still null while the menus are built. The lambda reads it at the time of the
    // click, when the constructor has long filled it in.
    connect(networkCheck, &QAction::triggered, this, [this] { updater_->CheckNetwork(); });
    file->addSeparator();
    QAction* exitItem = file->addAction(exitAction_->icon(), exitAction_->text());
    exitItem->setObjectName(QStringLiteral("exitMenuItem"));
    connect(exitItem, &QAction::triggered, exitAction_, &QAction::trigger);

    QMenu* config = bar->addMenu(QStringLiteral("設定"));
    // slot is a generic parameter so that it accepts a pointer to a member function of the window.
    // The action is returned to let the caller add to it, as the status tip below does.
    const auto item = [&](const char* name, const QString& text, bool visible, auto slot) {
        QAction* a = config->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setVisible(visible);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Hidden items are still created, named and connected, so making one visible is enough to
    // offer its command.
    item("boardParametersMenuItem", QStringLiteral("パラメータ設定..."), false,
         &MainWindow::EditBoardParameters);
    // These separators leave no gaps around the hidden items: by default QMenu merges neighbouring
    // ones and does not show those at the start or end of the menu.
    config->addSeparator();
    item("restartMenuItem", QStringLiteral("リスタート "), false, &MainWindow::RestartBoard);
    item("resetMenuItem", QStringLiteral("リセット"), false, &MainWindow::ResetBoard);
    config->addSeparator();
    item("networkAdaptersMenuItem", QStringLiteral("テスト"), false,
         &MainWindow::ShowNetworkAdapters);
    config->addSeparator();
    item("reselectEspotaMenuItem", QStringLiteral("実行ファイル再設定"), true,
         &MainWindow::ReselectEspota)
        ->setStatusTip(QStringLiteral("espota.exeの再設定"));
    // Hidden and without a command: the firmware written is the one built in.
    QAction* reselectFirmware = config->addAction(QStringLiteral("書き込みファームウェア再設定"));
    reselectFirmware->setObjectName(QStringLiteral("reselectFirmwareMenuItem"));
    reselectFirmware->setVisible(false);

    QMenu* help = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->menuAction()->setStatusTip(QStringLiteral("ヘルプトピック"));
    QAction* aboutItem = help->addAction(aboutAction_->icon(), aboutAction_->text());
    aboutItem->setObjectName(QStringLiteral("aboutMenuItem"));
    connect(aboutItem, &QAction::triggered, aboutAction_, &QAction::trigger);
}

void MainWindow::BuildToolBar() {
    auto* bar = addToolBar(QStringLiteral("ToolBar1"));
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setMovable(false);
    bar->setFixedHeight(30);
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Paint(bar, kClCream);
    // Icons the menus already rendered are taken from there: each rendering
    // of an SVG costs the start-up a few milliseconds.
    const QIcon writeIcon = writeMenuItem_->icon();
    const auto button = [&](const char* name, const QString& text, const QString& hint,
                            const QIcon& icon, bool visible) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setIcon(icon);
        // A tool button added with addWidget does not follow the bar's button style, so the style
        // is set on the button itself. Without a text it shows the icon alone.
        b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly
                                             : Qt::ToolButtonTextBesideIcon);
        // A widget in a tool bar is shown or hidden through the action that addWidget returns;
        // calling setVisible on the button itself would not work.
        bar->addWidget(b)->setVisible(visible);
        return b;
    };
    // An empty widget of fixed width serves as a gap without a drawn line, for example the 38
    // pixels in front of the Exit button.
    const auto separator = [&](const char* name, int width, bool visible) {
        auto* s = new QWidget(bar);
        s->setObjectName(QLatin1String(name));
        s->setFixedWidth(width);
        bar->addWidget(s)->setVisible(visible);
    };
    writeButton_ = button("writeButton", QStringLiteral("書き込み開始"),
                          QStringLiteral("書き込み開始"), writeIcon, true);
    connect(writeButton_, &QToolButton::clicked, saveStartsWriteAction_, &QAction::trigger);
    separator("writeSpacer", 8, false);
    // The empty text makes this an icon-only button, and its meaning is left to the tool tip. It
    // is hidden and disabled as well, yet its slot is connected.
    QToolButton* setConfig = button("boardParametersButton", QString(),
                                    QStringLiteral("パラメータ設定"), writeIcon, false);
    setConfig->setEnabled(false);
    connect(setConfig, &QToolButton::clicked, this, &MainWindow::EditBoardParameters);
    QToolButton* reload =
        button("reselectEspotaButton", QStringLiteral("再設定"),
               QStringLiteral("読み込みファイル再設定"), LoadIcon(QStringLiteral("reload")), false);
    connect(reload, &QToolButton::clicked, this, &MainWindow::ReselectEspota);
    separator("exitSpacer", 38, true);
    QToolButton* exit = button("exitButton", QStringLiteral("Exit"),
                               QStringLiteral("アプリケーションの終了"), exitAction_->icon(), true);
    connect(exit, &QToolButton::clicked, exitAction_, &QAction::trigger);
}

void MainWindow::BuildPanels() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    auto* selectionPanel = new QFrame(central);
    selectionPanel->setObjectName(QStringLiteral("selectionPanel"));
    selectionPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The fixed height leaves the rest of the column to the log view, so making the window taller
    // enlarges the log and not this panel.
    selectionPanel->setFixedHeight(147);
    Paint(selectionPanel, kClCream);
    auto* panels = new QVBoxLayout(selectionPanel);

    auto* espotaPanel = new QFrame(selectionPanel);
    espotaPanel->setObjectName(QStringLiteral("espotaPanel"));
    // Of the panel's 147 pixels this takes 80. The firmware panel gets the other 67, less the
    // layout's margins and spacing.
    espotaPanel->setFixedHeight(80);
    auto* top = new QVBoxLayout(espotaPanel);
    QLabel* espotaTitle = MakeStaticText(espotaPanel, "espotaTitle",
                                         QStringLiteral("実行ファイル(espota.exe)"), false);
    Paint(espotaTitle, kClCream, kClBlue);
    // Starts empty, as does the firmware version below; the updater fills both through the
    // showSelection callback.
    espotaPath_ = MakeStaticText(espotaPanel, "espotaPath", QString(), true);
    Paint(espotaPath_, kClCream, kClBlue);
    top->addWidget(espotaTitle);
    top->addWidget(espotaPath_);

    auto* firmwarePanel = new QFrame(selectionPanel);
    firmwarePanel->setObjectName(QStringLiteral("firmwarePanel"));
    auto* bottom = new QVBoxLayout(firmwarePanel);
    QLabel* firmwareTitle = MakeStaticText(
        firmwarePanel, "firmwareTitle", QStringLiteral("書き込むファームウェアバージョン"), false);
    firmwareVersion_ = MakeStaticText(firmwarePanel, "firmwareVersion", QString(), true);
    firmwareVersion_->setFixedWidth(193);
    bottom->addWidget(firmwareTitle);
    bottom->addWidget(firmwareVersion_, 0, Qt::AlignRight);

    panels->addWidget(espotaPanel);
    panels->addWidget(firmwarePanel);
    column->addWidget(selectionPanel);

    // Only created and placed here. BuildLogPane sets it up and must run after this method.
    logView_ = new QPlainTextEdit(central);
    column->addWidget(logView_);

    statusBar()->setObjectName(QStringLiteral("statusBar"));
}

void MainWindow::BuildLogPane() {
    logView_->setObjectName(QStringLiteral("logView"));
    logView_->setReadOnly(true);
    // Long lines stay on one row and are reached with the horizontal scroll bar, so one log line
    // is one row of the view.
    logView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    Paint(logView_, kClCream);
    auto* popup = new QMenu(logView_);
    popup->setObjectName(QStringLiteral("logMenu"));
    QAction* clear = popup->addAction(QStringLiteral("クリア"));
    clear->setObjectName(QStringLiteral("clearLogMenuItem"));
    connect(clear, &QAction::triggered, this, &MainWindow::ClearLog);
    // Switches off the editor's built-in context menu and emits a signal in its place, which opens
    // the menu with the clear command. popup() takes a screen position, hence the mapping.
    logView_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(logView_, &QWidget::customContextMenuRequested, popup,
            [this, popup](const QPoint& at) { popup->popup(logView_->mapToGlobal(at)); });
    logPane_ = std::make_unique<PlainTextLogPane>(logView_);
    // log_ receives a plain pointer while logPane_ keeps the ownership, so the pane must not be
    // replaced without calling SetPane again.
    log_.SetPane(logPane_.get());
}

void MainWindow::ShowAtStart() {
    // Set up before show(), so that the first paint cannot be missed. After that paint the fonts
    // are set and RunStartup follows 1 ms later; a window started minimized gets there after 1000
    // ms instead.
    new StartAfterFirstPaint(
        this,
        [this] {
            SetTextFaces();
            // The start-up in a turn of its own, so that the window's events
            // run between the faces and its first step. A timer, as a call
            // queued with no delay would run before those events.
            QTimer::singleShot(1, Qt::PreciseTimer, this, &MainWindow::RunStartup);
        },
        kStartupWithoutPaintMs);
    show();
}

void MainWindow::SetTextFaces() {
    espotaPath_->setFont(LayoutFont(QStringLiteral("ＭＳ 明朝"), 19));
    // A label that never had text keeps the size it measured with its old
    // face; setting the indent again makes it measure with the new one.
    espotaPath_->setIndent(espotaPath_->indent());
    logView_->setFont(LayoutFont(QStringLiteral("ＭＳ ゴシック"), 18));
}

// A close that comes while an operation runs (the close box of a disabled
// window, a second signal) is dropped, as a disabled window cannot be closed
// either; the operation would lose its engine.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (updater_->Busy()) {
        event->ignore();
        return;
    }
    CloseUpdater();
    event->accept();  // otherwise the close is never refused
}

void MainWindow::Stop() {
    // Asked for before the dialogs are closed, so that the code which resumes when a dialog's
    // exec() returns runs with the stop already requested.
    updater_->RequestStop();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        // A modal dialog run with exec() holds the operation that opened it in a nested event
        // loop. Rejecting it acts like Cancel and lets that operation go on to its end. Hidden and
        // non-modal dialogs are left alone.
        if (dialog && dialog->isVisible() && dialog->isModal()) {
            dialog->reject();
        }
    }
}

void MainWindow::EndSession() {
    Stop();
    // requestClose posts the close as a queued call, which travels as a MetaCall event. Delivering
    // it here lets the close happen before the session-end handler returns, as the event loop may
    // not get another turn. If an operation is still running, closeEvent refuses and
    // CloseIfStillOpen does the work later.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void MainWindow::CloseIfStillOpen() {
    // main calls this after the event loop has returned. The test keeps the updater from being
    // closed a second time when closeEvent has already done it.
    if (!updater_->Closed()) {
        CloseUpdater();
    }
}

void MainWindow::BuildUpdater() {
    // The callbacks capture this and several entries refer to members of the window, so neither
    // ui_ nor updater_ may outlive it. testFirmwareAccepted is not named here and keeps its
    // default until SetTestFirmwareAccepted is called.
    ui_ = std::make_unique<UpdaterUi>(UpdaterUi{
        .boxes = boxes_,
        .ports = ports_,
        .window = {.waitDialogs = &waitDialogs_,
                   .setStatusText = [this](const QString& text) { statusBar()->showMessage(text); },
                   .setEnabled = [this](bool on) { setEnabled(on); }},
        .write = {.ui = writeUi_,
                  .runner = toolRunner_,
                  .logPane = logPane_.get(),
                  .firmwareResource = FirmwareResourcePath(),
                  .adapters = [] { return ReadNetworkAdapters(); },
                  .setWriteCommandAvailable = [this](bool on) { SetWriteCommandAvailable(on); },
                  .networkFacts = ReadNetworkFacts},
        // After the operation that asks has returned, as a posted close would.
        .requestClose =
            [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); },
        .showSelection =
            [this](const QString& espota, const QString& firmware) {
                espotaPath_->setText(espota);
                // An empty firmware text means no change: the label keeps the version it shows.
                // The path has no such test, so an empty path clears its label.
                if (!firmware.isEmpty()) {
                    firmwareVersion_->setText(firmware);
                }
            },
        .makeComPortDialog = [this] { return std::make_unique<QtComPortDialog>(this, ports_); },
        .makeEspotaDialog = [this] { return std::make_unique<QtEspotaDialog>(this, boxes_); },
        .makeConfigDialog = [this] { return std::make_unique<QtConfigDialogPort>(boxes_, this); },
        .makeEngine = MakeEngineFactory(host_, boxes_, state_.iniPath),
        .testFirmware = EmbeddedFirmwareIsTestImage(),
    });
    updater_ = std::make_unique<Updater>(host_, log_, state_, *ui_);
}

// The write command is the tool button and the menu item; its short-cuts
// follow, so a write that asked for a restart of the program cannot be
// started again from the keyboard either.
void MainWindow::SetWriteCommandAvailable(bool available) {
    // The button stays in view greyed out, while the menu item disappears altogether.
    writeButton_->setEnabled(available);
    writeMenuItem_->setVisible(available);
    saveStartsWriteAction_->setEnabled(available);
    saveAsStartsWriteAction_->setEnabled(available);
}

void MainWindow::CloseUpdater() {
    updater_->Close();
}

void MainWindow::RunStartup() {
    updater_->RunStartup();
}

void MainWindow::StartWrite() {
    updater_->StartWrite();
}

void MainWindow::ExitProgram() {
    // Goes through closeEvent, so Exit is refused while an operation runs, just like the close
    // box.
    close();
}

void MainWindow::SetTestFirmwareAccepted(bool accepted) {
    // ui_ exists once the constructor has finished. main calls this before ShowAtStart, so the
    // answer is in place when the start-up runs.
    ui_->testFirmwareAccepted = accepted;
}

void MainWindow::SetAboutBox(AboutBox* box) {
    aboutBox_ = box;
    // box must not be null, as it is used at once. A box set before the first ShowAbout is the one
    // shown, and no other is made.
    aboutBox_->SetDiagnosticSwitch([this] { updater_->TurnOnDiagnostics(); });
}

// Made on first use: its firmware facts hash the whole embedded image,
// which the first paint should not wait for.
void MainWindow::ShowAbout() {
    if (!aboutBox_) {
        // The window becomes the parent and deletes the box with itself; later calls show the same
        // one again.
        SetAboutBox(new AboutBox(this));
    }
    aboutBox_->exec();
}

void MainWindow::ClearLog() {
    // Acts on the pane alone; nothing is asked of the session log, which got its own copy of the
    // lines.
    logPane_->Clear();
}

void MainWindow::ReselectEspota() {
    updater_->ReselectEspota();
}

void MainWindow::ShowWriteHistory() {
    // Made afresh for each showing and gone when exec() returns, so no dialog state is kept
    // between two openings.
    WriteHistoryDialog dialog(this, WriteHistoryPath(QFileInfo(state_.iniPath).path()));
    dialog.exec();
}

void MainWindow::EditBoardParameters() {
    // Reached from a hidden menu item and from a hidden, disabled tool button. The window keeps no
    // board parameters itself; the updater gets its dialog from makeConfigDialog.
    updater_->EditBoardParameters();
}

void MainWindow::RestartBoard() {
    updater_->RestartBoard();
}

void MainWindow::ResetBoard() {
    updater_->ResetBoard();
}

void MainWindow::ShowNetworkAdapters() {
    updater_->ShowNetworkAdapters();
}

}  // namespace qvb
