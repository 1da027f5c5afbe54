#include "ota/wait_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/widgets/center_on_screen.h"
#include "app/widgets/layout_fonts.h"
#include "app/widgets/palette.h"

namespace qvb {

namespace {
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& rect) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(rect);
    return label;
}

QLabel* MakeLargeLabel(QWidget* parent, const char* name, const QString& text, const QRect& rect,
                       int pixelHeight) {
    QLabel* label = MakeLabel(parent, name, text, rect);
    label->setFont(LayoutFont(QStringLiteral("Tahoma"), pixelHeight));
    SetTextColor(label, kClBlack);
    // Auto-sized like the layout's labels: the large captions are wider than
    // their design boxes.
    label->adjustSize();
    label->hide();
    return label;
}
}  // namespace

WaitWindow::WaitWindow(QWidget* owner) : QDialog(owner) {
    // A title bar without a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinMaxButtonsHint);
    setWindowTitle(QStringLiteral("変換実行中"));
    setFixedSize(333, 125);
    setFont(LayoutFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(Panel1);

    Label1 = MakeLabel(Panel1, "Label1", QString(), {11, 23, 313, 25});
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(8, 54, 318, 20);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setLineWidth(2);
    ProgressBar1 = new QProgressBar(Panel2);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    auto* bar = new QVBoxLayout(Panel2);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->addWidget(ProgressBar1);

    CT = MakeLargeLabel(Panel1, "CT", QStringLiteral("書き込み中"), {72, 46, 185, 48}, 40);
    dot = MakeLargeLabel(Panel1, "dot", QStringLiteral("・・・"), {256, 78, 30, 24}, 20);

    Button1 = new QPushButton(QStringLiteral("&Cancel"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(129, 80, 75, 25);

    UploadStatus = MakeLabel(Panel1, "UploadStatus", QString(), {8, 0, 318, 20});
    UploadStatus->setAlignment(Qt::AlignCenter);
    UploadStatus->hide();
    CenterOnScreen(*this);
}

void WaitWindow::UseUploadLayout() {
    if (uploadLayout_) {
        return;
    }
    uploadLayout_ = true;
    constexpr int kGap = 6;
    // The captions are sized by their fonts, so the bar goes below where they
    // really end.
    const int captionsEnd = std::max(CT->geometry().bottom(), dot->geometry().bottom());
    const QRect bar = Panel2->geometry();
    Panel2->setGeometry(bar.left(), captionsEnd + kGap, bar.width(), bar.height());
    UploadStatus->setGeometry(bar.left(), Panel2->geometry().bottom() + kGap, bar.width(),
                              UploadStatus->sizeHint().height());
    UploadStatus->show();
    setFixedSize(width(), UploadStatus->geometry().bottom() + 2 * kGap);
}

void WaitWindow::CloseByProgram() {
    closingByProgram_ = true;
    close();
}

void WaitWindow::closeEvent(QCloseEvent* event) {
    if (closingByProgram_) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void WaitWindow::reject() {
    // Esc ends a QDialog through reject(); the operation must not lose its window.
    if (closingByProgram_) {
        QDialog::reject();
    }
}

}  // namespace qvb
