/*
 * Lets the user give the uploader's path in a fixed-size modal dialog. The line edit is the one
 * place the path is kept: typing, browsing and dropping all end there, and Path reads it back,
 * also after Exec has returned. Only a dropped file is checked here before it is taken; typed and
 * browsed paths go in as they are. The download address likewise lives only in its label, which
 * acts as a link through the event filter.
 */
#include "ota/qt_espota_dialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include "core/folder_part.h"
#include "resources/icon_set.h"
#include "widgets/center_on_screen.h"
#include "widgets/file_drop_target.h"
#include "widgets/layout_fonts.h"
#include "widgets/palette.h"

namespace qvb {

namespace {

// The geometry is relative to the parent, so widgets placed in a panel count from that panel's
// corner. The object name lets a widget be found with findChild.
QFrame* MakePanel(QWidget* parent, const char* name, const QRect& at, bool lowered) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(at);
    if (lowered) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        SetBackgroundColor(panel, kClCream);
    }
    return panel;
}

// The uploader's file filter for the open dialog, per platform's accepted names.
QString PickerFilter() {
    QStringList patterns;
    for (const QString& name : AcceptedEspotaNames()) {
        // The Windows name is widened to every .exe, so a renamed uploader can still be picked,
        // while other names must match as they are. Names espota.exe and espota.py, for example,
        // would give "*.exe espota.py".
        patterns << (name == QStringLiteral("espota.exe") ? QStringLiteral("*.exe") : name);
    }
    // Qt takes the patterns from inside the parentheses, separated by spaces.
    return QStringLiteral("espota実行ファイル (%1)").arg(patterns.join(QLatin1Char(' ')));
}

}  // namespace

QtEspotaDialog::QtEspotaDialog(QWidget* owner, MessageBoxes& boxes, FilePicker picker)
    : QDialog(owner), boxes_(boxes), picker_(std::move(picker)) {
    setObjectName(QStringLiteral("espotaDialog"));
    setWindowTitle(QStringLiteral("OTA書換ツールの選択"));
    setFixedSize(576, 198);
    setFont(LayoutFont(QStringLiteral("Tahoma"), 11));

    // The two main panels fill the height without overlap: 161 for the content and 37 for the
    // buttons make 198.
    QFrame* buttonPanel = MakePanel(this, "buttonPanel", {0, 161, 576, 37}, false);
    auto* ok = new QPushButton(QStringLiteral("OK"), buttonPanel);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setGeometry(146, 6, 75, 25);
    // Enter presses this button, so a typed path can be confirmed from the keyboard.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), buttonPanel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setGeometry(354, 6, 75, 25);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    QFrame* contentPanel = MakePanel(this, "contentPanel", {0, 0, 576, 161}, true);
    QFrame* pathPanel = MakePanel(contentPanel, "pathPanel", {0, 0, 576, 89}, true);
    auto* prompt =
        new QLabel(QStringLiteral("OTA書換ツール「espota.exe」を選択してください。"), pathPanel);
    prompt->setObjectName(QStringLiteral("prompt"));
    prompt->setGeometry(16, 24, 513, 20);
    prompt->setAlignment(Qt::AlignCenter);
    prompt->setFont(LayoutFont(QStringLiteral("Tahoma"), 13));
    SetBackgroundColor(prompt, kClSkyBlue);
    pathEdit_ = new QLineEdit(pathPanel);
    pathEdit_->setObjectName(QStringLiteral("pathEdit"));
    pathEdit_->setGeometry(16, 50, 513, 21);
    pathEdit_->setFont(LayoutFont(QStringLiteral("ＭＳ ゴシック"), 13));
    auto* browseButton = new QToolButton(pathPanel);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    browseButton->setGeometry(535, 52, 23, 22);
    browseButton->setIcon(LoadIcon(QStringLiteral("folder")));
    connect(browseButton, &QToolButton::clicked, this, &QtEspotaDialog::BrowseForEspota);

    auto* downloadNote = new QLabel(
        QStringLiteral("espota.exeは下記URLよりダウンロードしてください。"), contentPanel);
    downloadNote->setObjectName(QStringLiteral("downloadNote"));
    downloadNote->setGeometry(20, 100, 536, 18);
    downloadNote->setFont(LayoutFont(QStringLiteral("Tahoma"), 13));
    downloadLink_ = new QLabel(contentPanel);
    downloadLink_->setObjectName(QStringLiteral("downloadLink"));
    downloadLink_->setGeometry(20, 126, 536, 18);
    downloadLink_->setAlignment(Qt::AlignCenter);
    downloadLink_->setFont(LayoutFont(QStringLiteral("Tahoma"), 13));
    downloadLink_->setCursor(Qt::PointingHandCursor);
    SetTextColor(downloadLink_, kClBlue);
    // A QLabel has no clicked signal, so its mouse events are watched in eventFilter instead.
    downloadLink_->installEventFilter(this);

    new FileDropTarget(pathEdit_, [this](const QStringList& files) { TakeDroppedFiles(files); });
    CenterOnScreen(*this);
}

void QtEspotaDialog::SetPath(const QString& path) {
    pathEdit_->setText(path);
}

QString QtEspotaDialog::Path() const {
    return pathEdit_->text();
}

void QtEspotaDialog::SetDownloadUrl(const QString& url) {
    downloadLink_->setText(url);
}

bool QtEspotaDialog::Exec() {
    // Blocks in a nested event loop until the dialog closes. Cancel, Escape and the window's close
    // button all give false, and the text in the edit stays as the user left it.
    return exec() == QDialog::Accepted;
}

void QtEspotaDialog::BrowseForEspota() {
    // The picker is given the folder part of the current path. An empty answer means nothing was
    // chosen and leaves the edit untouched.
    const QString chosen = picker_({this, PickerFilter(), FolderPart(pathEdit_->text())});
    if (!chosen.isEmpty()) {
        pathEdit_->setText(QDir::toNativeSeparators(chosen));
    }
}

void QtEspotaDialog::TakeDroppedFiles(const QStringList& files) {
    // Only the first file of a drop is judged. If it is refused, the path stays and a beep
    // answers, even when a later file would have fitted.
    if (!files.isEmpty() && IsAcceptableEspotaDrop(files.first())) {
        pathEdit_->setText(QDir::toNativeSeparators(files.first()));
    } else {
        boxes_.Beep();
    }
}

bool QtEspotaDialog::eventFilter(QObject* watched, QEvent* event) {
    // Acts on the release, whichever mouse button it was. Returning true ends the event here, so
    // the label does not handle it too; everything else goes on to QDialog.
    if (watched == downloadLink_ && event->type() == QEvent::MouseButtonRelease) {
        OpenDownloadLink();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void QtEspotaDialog::OpenDownloadLink() {
    // The string tested is the one shown and the one opened, so changing the label's text changes
    // all three together.
    if (IsOpenableDownloadUrl(downloadLink_->text())) {
        QDesktopServices::openUrl(QUrl(downloadLink_->text()));
    } else {
        boxes_.Beep();
    }
}

}  // namespace qvb
