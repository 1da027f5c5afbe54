#include "ota/qt_espota_dialog.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include "app/log/folder_part.h"
#include "app/widgets/center_on_screen.h"
#include "app/widgets/file_drop_target.h"
#include "app/widgets/layout_fonts.h"
#include "app/widgets/palette.h"
#include "resources/icon_set.h"

namespace qvb {

namespace {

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
        patterns << (name == QStringLiteral("espota.exe") ? QStringLiteral("*.exe") : name);
    }
    return QStringLiteral("espota実行ファイル (%1)").arg(patterns.join(QLatin1Char(' ')));
}

}  // namespace

QtEspotaDialog::QtEspotaDialog(QWidget* owner, MessageBoxes& boxes, FilePicker picker)
    : QDialog(owner), boxes_(boxes), picker_(std::move(picker)) {
    setObjectName(QStringLiteral("InputDlg1"));
    setWindowTitle(QStringLiteral("OTA書換ツールの選択"));
    setFixedSize(576, 198);
    setFont(LayoutFont(QStringLiteral("Tahoma"), 11));

    QFrame* panel1 = MakePanel(this, "Panel1", {0, 161, 576, 37}, false);
    auto* ok = new QPushButton(QStringLiteral("OK"), panel1);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setGeometry(146, 6, 75, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), panel1);
    cancel->setObjectName(QStringLiteral("Button2"));
    cancel->setGeometry(354, 6, 75, 25);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    QFrame* panel2 = MakePanel(this, "Panel2", {0, 0, 576, 161}, true);
    QFrame* panel3 = MakePanel(panel2, "Panel3", {0, 0, 576, 89}, true);
    auto* st1 =
        new QLabel(QStringLiteral("OTA書換ツール「espota.exe」を選択してください。"), panel3);
    st1->setObjectName(QStringLiteral("ST1"));
    st1->setGeometry(16, 24, 513, 20);
    st1->setAlignment(Qt::AlignCenter);
    st1->setFont(LayoutFont(QStringLiteral("Tahoma"), 13));
    SetBackgroundColor(st1, kClSkyBlue);
    EF1 = new QLineEdit(panel3);
    EF1->setObjectName(QStringLiteral("EF1"));
    EF1->setGeometry(16, 50, 513, 21);
    EF1->setFont(LayoutFont(QStringLiteral("ＭＳ ゴシック"), 13));
    auto* sb1 = new QToolButton(panel3);
    sb1->setObjectName(QStringLiteral("SB1"));
    sb1->setGeometry(535, 52, 23, 22);
    sb1->setIcon(LoadIcon(QStringLiteral("folder")));
    connect(sb1, &QToolButton::clicked, this, &QtEspotaDialog::SpeedButton1Click);

    auto* st2 =
        new QLabel(QStringLiteral("espota.exeは下記URLよりダウンロードしてください。"), panel2);
    st2->setObjectName(QStringLiteral("ST2"));
    st2->setGeometry(20, 100, 536, 18);
    st2->setFont(LayoutFont(QStringLiteral("Tahoma"), 13));
    URL = new QLabel(panel2);
    URL->setObjectName(QStringLiteral("URL"));
    URL->setGeometry(20, 126, 536, 18);
    URL->setAlignment(Qt::AlignCenter);
    URL->setFont(LayoutFont(QStringLiteral("Tahoma"), 13));
    URL->setCursor(Qt::PointingHandCursor);
    SetTextColor(URL, kClBlue);
    URL->installEventFilter(this);

    new FileDropTarget(EF1, [this](const QStringList& files) { FileDrop1Drop(files); });
    CenterOnScreen(*this);
}

void QtEspotaDialog::SetPath(const QString& path) {
    EF1->setText(path);
}

QString QtEspotaDialog::Path() const {
    return EF1->text();
}

void QtEspotaDialog::SetDownloadUrl(const QString& url) {
    URL->setText(url);
}

bool QtEspotaDialog::Exec() {
    return exec() == QDialog::Accepted;
}

void QtEspotaDialog::SpeedButton1Click() {
    const QString chosen = picker_({this, PickerFilter(), FolderPart(EF1->text())});
    if (!chosen.isEmpty()) {
        EF1->setText(chosen);
    }
}

void QtEspotaDialog::FileDrop1Drop(const QStringList& files) {
    if (!files.isEmpty() && IsAcceptableEspotaDrop(files.first())) {
        EF1->setText(files.first());
    } else {
        boxes_.Beep();
    }
}

bool QtEspotaDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == URL && event->type() == QEvent::MouseButtonRelease) {
        URLClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void QtEspotaDialog::URLClick() {
    if (IsOpenableDownloadUrl(URL->text())) {
        QDesktopServices::openUrl(QUrl(URL->text()));
    } else {
        boxes_.Beep();
    }
}

}  // namespace qvb
