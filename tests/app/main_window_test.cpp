/*
 * Drives a MainWindow through its actions, buttons and modal dialogs and checks what the user
 * would see or find on disk. The fixture gives each test a fresh temporary folder and a window
 * built on a program path inside it, so settings, session log and write history start empty.
 * Widgets and actions are looked up by object name, which makes those names part of what is
 * tested. Where a call blocks in a modal dialog, a timer armed beforehand inspects and closes the
 * dialog from inside its event loop.
 */
#include "app/main_window.h"

#include "dialogs/about_box.h"
#include "ota/write_history.h"
#include "ota/write_history_dialog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "resources/firmware/firmware_info.h"

namespace qvb {
namespace {

class MainWindowTest : public ::testing::Test {
protected:
    template <class T>
    T* Find(const char* name) {
        // EXPECT, as gtest's ASSERT macros cannot be used in a function that returns a value. The
        // name in the message tells which lookup failed when a test makes several.
        T* found = window.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Declared before the window, so the folder exists when the window is built and is removed
    // only after the window is gone.
    QTemporaryDir dir;
    // No such program file is created; the path alone decides where the files go: Updater.exe here
    // gives QVBVerUPTool/Updater.ini beside it.
    MainWindow window{dir.filePath("Updater.exe")};
};

TEST_F(MainWindowTest, CaptionNamesTheFirmwareAndMarksATestImage) {
    const QString caption =
        QStringLiteral("I/Fボード ファームウェアアップデート for MX-RT01 (1050QVB00)");
    // The suffix follows the embedded image, so the test holds for a build with either kind of
    // firmware.
    EXPECT_EQ(window.windowTitle(), EmbeddedFirmwareInfo().testImage
                                        ? caption + QStringLiteral(" ［試験用ファームウェア］")
                                        : caption);
}

TEST_F(MainWindowTest, SettingsLiveBesideTheProgram) {
    EXPECT_EQ(window.IniPath(), dir.filePath("QVBVerUPTool/Updater.ini"));
    // Nothing has written an INI file in the fresh folder, so this is the default.
    EXPECT_EQ(window.CurrentSettings().comSpeedCode, 4);
}

TEST_F(MainWindowTest, CtrlSToolButtonAndMenuItemReachTheSameWrite) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The spy sits on the one shared action, so each route must raise the count by exactly one. A
    // button or menu item wired to a slot of its own would leave the count behind.
    QSignalSpy spy(Find<QAction>("saveStartsWriteAction"), &QAction::triggered);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(spy.count(), 1);
    QTest::mouseClick(Find<QToolButton>("writeButton"), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 2);
    Find<QAction>("writeMenuItem")->trigger();
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(MainWindowTest, HiddenItemsStayHiddenAndTheRestIsShown) {
    // A child widget reports itself invisible until its window is shown. Without this the checks
    // for hidden buttons would pass for nothing and those for visible ones would fail.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const char* name : {"boardParametersMenuItem", "restartMenuItem", "resetMenuItem",
                             "networkAdaptersMenuItem", "reselectFirmwareMenuItem"}) {
        EXPECT_FALSE(Find<QAction>(name)->isVisible()) << name;
    }
    EXPECT_TRUE(Find<QAction>("reselectEspotaMenuItem")->isVisible());
    EXPECT_FALSE(Find<QToolButton>("boardParametersButton")->isVisible());
    EXPECT_FALSE(Find<QToolButton>("boardParametersButton")->isEnabled());
    EXPECT_FALSE(Find<QToolButton>("reselectEspotaButton")->isVisible());
    EXPECT_TRUE(Find<QToolButton>("writeButton")->isVisible());
    EXPECT_TRUE(Find<QToolButton>("exitButton")->isVisible());
    EXPECT_FALSE(Find<QAction>("newAction")->isEnabled());
    EXPECT_FALSE(Find<QAction>("openAction")->isEnabled());
}

TEST_F(MainWindowTest, LayoutComponentsCarryTheirNames) {
    // Looked up as plain QWidget, so one list can mix panels, labels, bars and menus.
    for (const char* name : {"toolBar", "selectionPanel", "espotaPanel", "firmwarePanel",
                             "espotaTitle", "firmwareTitle", "espotaPath", "firmwareVersion",
                             "logView", "statusBar", "menuBar", "logMenu"}) {
        EXPECT_NE(window.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    }
    EXPECT_EQ(Find<QLabel>("espotaTitle")->text(), "実行ファイル(espota.exe)");
    EXPECT_EQ(Find<QLabel>("firmwareTitle")->text(), "書き込むファームウェアバージョン");
}

TEST_F(MainWindowTest, ClearEmptiesThePaneWhateverTheSwitch) {
    window.Log().WriteLog("a", LogLine::Always);
    window.Log().WriteLog("b", LogLine::Always);
    Find<QAction>("clearLogMenuItem")->trigger();
    EXPECT_TRUE(Find<QPlainTextEdit>("logView")->toPlainText().isEmpty());
    // A line written after the clearing must be the whole text: no old line comes back and no
    // blank line is left in front.
    window.Log().WriteLog("c", LogLine::Always);
    EXPECT_EQ(Find<QPlainTextEdit>("logView")->toPlainText(), "c");
}

// What the pane shows also goes to this run's file, for support.
TEST_F(MainWindowTest, PaneLinesAlsoGoToTheSessionLogFile) {
    window.Log().WriteLog("一行目", LogLine::Always);
    // Diagnostic lines are off until the About box's hidden switch is used, and the file must
    // leave them out just as the pane does.
    window.Log().WriteLog("hidden", LogLine::Diagnostic);
    const QDir logs(dir.filePath("QVBVerUPTool/logs"));
    const QStringList files = logs.entryList({"*.log"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(logs.filePath(files.first()));
    // Opened without the Text flag, which on Windows would turn CRLF into LF and fail the check
    // for \r\n below.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral(" 一行目\r\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains("hidden"));
}

TEST_F(MainWindowTest, WriteHistoryItemShowsTheRecordsNewestFirstInLocalTimeAndSeconds) {
    const QString path = WriteHistoryPath(dir.filePath("QVBVerUPTool"));
    // Both records share the start time and the duration, so the result alone tells them apart.
    const QDateTime startedAt = QDateTime::currentDateTime();
    for (WriteResult result : {WriteResult::Ok, WriteResult::Timeout}) {
        WriteHistoryRecord record;
        record.startedAt = startedAt;
        record.result = result;
        record.durationMs = 12345;
        ASSERT_TRUE(AppendWriteHistory(path, record));
    }
    // Stays -1 if the callback below never reaches the dialog: an ASSERT inside the lambda leaves
    // only the lambda, and the check on rows then fails as well.
    int rows = -1;
    QStringList newest;
    QString firstTitle;
    // Armed before the trigger, which returns only once the dialog is closed. The callback runs in
    // the dialog's event loop and copies the cell texts out while the table still exists.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<WriteHistoryDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        rows = dialog->table->rowCount();
        for (int column : {0, 2, 4}) {
            newest << dialog->table->item(0, column)->text();
        }
        firstTitle = dialog->table->horizontalHeaderItem(0)->text();
        EXPECT_FALSE(dialog->emptyNote->isVisible());
        dialog->closeButton->click();
    });
    Find<QAction>("writeHistoryMenuItem")->trigger();
    EXPECT_EQ(rows, 2);
    // The start time appears in local time as it was recorded, and 12345 ms appears as 12.3
    // seconds.
    EXPECT_EQ(newest, (QStringList{startedAt.toString("yyyy/MM/dd HH:mm:ss"), "2", "12.3"}));
    EXPECT_EQ(firstTitle, "日時") << "the file's byte-order mark is no part of a title";
}

TEST_F(MainWindowTest, ExitAndTheCloseBoxBothSaveTheSettings) {
    window.show();
    Find<QToolButton>("exitButton")->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(QFile::exists(window.IniPath()));
    // Removed so that the second check can pass only if closing the window writes the file again.
    QFile::remove(window.IniPath());
    window.show();
    window.close();
    EXPECT_TRUE(QFile::exists(window.IniPath()));
}

TEST_F(MainWindowTest, AboutBoxHiddenSwitchTurnsOnDiagnosticLines) {
    AboutBox about(&window);
    // Handing over the test's own box lets the icon be found before the command opens it.
    window.SetAboutBox(&about);
    window.Log().WriteLog("hidden", LogLine::Diagnostic);
    auto* icon = about.findChild<QWidget*>("programIcon");
    ASSERT_NE(icon, nullptr);
    // The clicks must come while the command below is blocked in the open box; accepting it lets
    // the test go on.
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(icon, Qt::LeftButton, Qt::ControlModifier);
        }
        about.accept();
    });
    Find<QAction>("aboutAction")->trigger();
    window.Log().WriteLog("shown", LogLine::Diagnostic);
    // Only the line written after the switch appears; the earlier one was dropped, not held back
    // for later.
    EXPECT_EQ(Find<QPlainTextEdit>("logView")->toPlainText(), "shown");
}

TEST_F(MainWindowTest, OpensInTheMiddleOfTheScreen) {
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Checked without a show, so the place is set beforehand. The slack is for halving odd sizes
    // in whole pixels: manhattanLength adds both axes, so one axis at most may be off, by one
    // pixel.
    EXPECT_LE((window.frameGeometry().center() - centre).manhattanLength(), 1);
}

// The faces come after the first show; the window must end up laid out as
// one that had them from the start.
TEST_F(MainWindowTest, FacesSetAfterTheFirstShowGiveTheSameLayout) {
    // The reference window: the same program path, but with its faces set before the first show.
    MainWindow facesFirst(dir.filePath("Updater.exe"));
    facesFirst.SetTextFaces();
    for (MainWindow* w : {&window, &facesFirst}) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    window.SetTextFaces();
    const auto pathBox = [](MainWindow& w) {
        return w.findChild<QLabel*>("espotaPath")->geometry();
    };
    // Qt redoes a layout through posted events, so the geometry may settle only after SetTextFaces
    // returns; hence a wait of up to a second instead of one comparison.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pathBox(window) == pathBox(facesFirst); }, 1000))
        << "faces after the show: " << pathBox(window).y() << "+" << pathBox(window).height()
        << ", from the start: " << pathBox(facesFirst).y() << "+" << pathBox(facesFirst).height();
}

// A window closed before its start-up ran (a minimized start closed from the
// task bar within its first second) must not start up afterwards: nothing
// would be left to restore the board's mode.
TEST_F(MainWindowTest, AStartupDueAfterTheCloseDoesNothing) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Must succeed, since a refused close would leave the window open and the case untested.
    ASSERT_TRUE(window.close());
    QStringList dialogsShown;
    // Should a modal dialog open after all, this rejects it and notes its title, so the test fails
    // with a name instead of hanging in RunStartup.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
                dialogsShown << dialog->windowTitle();
                dialog->reject();
            }
        }
    });
    watch.start(20);
    window.RunStartup();
    // Leaves room for about five ticks of the watch, to catch a dialog that opens only after
    // RunStartup has returned.
    QTest::qWait(100);
    EXPECT_TRUE(dialogsShown.isEmpty()) << dialogsShown.join(u", ").toStdString();
}

// The port dialog cancelled: the connection message shows, and once it is
// answered the window closes (a close delivered while the message is open
// would be dropped, as the start-up still runs).
TEST_F(MainWindowTest, ACancelledPortDialogShowsTheConnectionMessageAndThenCloses) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList dialogsShown;
    QString message;
    // Repeats, as two dialogs are expected in turn and a single shot could answer only one of
    // them.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Asked first because a QMessageBox is also a QDialog; in the other order the message
            // would be rejected and listed among the plain dialogs.
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                message = box->text();
                EXPECT_EQ(box->parentWidget(), &window);
                EXPECT_EQ(box->icon(), QMessageBox::Critical);
                box->accept();
            } else if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
                dialogsShown << dialog->windowTitle();
                dialog->reject();
            }
        }
    });
    watch.start(20);
    window.RunStartup();
    // The window may close only after RunStartup returns, so events are processed until it is
    // hidden, for at most five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000))
        << "the window stayed open";
    // The exact list also rules out any further dialog between the port dialog and the message.
    EXPECT_EQ(dialogsShown, QStringList{"シリアルポートのオープン"});
    EXPECT_EQ(message,
              "I/Fボードの接続を確認できませんでした。\n\n接続と設定の確認およびソフトと接続製品を"
              "再起動してください。");
}

// The About box shows the application's icon, so the program's icon must be
// the application's, not only the main window's.
TEST_F(MainWindowTest, TheProgramIconIsTheApplicationsAndTheAboutBoxShowsIt) {
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    AboutBox about(&window);
    QTimer::singleShot(0, &about, [&] {
        const QLabel* icon = about.findChild<QLabel*>("programIcon");
        ASSERT_NE(icon, nullptr);
        EXPECT_FALSE(icon->pixmap().isNull());
        about.accept();
    });
    about.exec();
}

// Nobody hands the real program an About box: the window makes its own on
// the first use, with the embedded firmware's facts.
TEST_F(MainWindowTest, AboutCommandMakesTheBoxOnFirstUse) {
    EXPECT_EQ(window.findChild<AboutBox*>(), nullptr);
    QString firmwareText;
    // The search runs inside the callback because the box exists only once the command has made
    // it. Finding it this way also shows that it is a child of the window.
    QTimer::singleShot(0, &window, [&] {
        auto* about = window.findChild<AboutBox*>();
        ASSERT_NE(about, nullptr);
        firmwareText = about->findChild<QLabel*>("firmware")->text();
        about->accept();
    });
    Find<QAction>("aboutAction")->trigger();
    // The box must show at least the first 16 characters of the digest; taking them from the
    // embedded facts keeps the test valid when the firmware changes.
    EXPECT_TRUE(firmwareText.contains(EmbeddedFirmwareInfo().sha256.left(16)))
        << firmwareText.toStdString();
}

}  // namespace
}  // namespace qvb
