#include "ota/wait_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "widgets/center_on_screen.h"
#include "widgets/layout_fonts.h"
#include "widgets/palette.h"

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

    panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(panel);

    stepText = MakeLabel(panel, "stepText", QString(), {11, 23, 313, 25});
    stepText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    progressFrame = new QFrame(panel);
    progressFrame->setObjectName(QStringLiteral("progressFrame"));
    progressFrame->setGeometry(8, 54, 318, 20);
    progressFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    progressFrame->setLineWidth(2);
    progressBar = new QProgressBar(progressFrame);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setTextVisible(false);
    auto* bar = new QVBoxLayout(progressFrame);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->addWidget(progressBar);

    writingCaption = MakeLargeLabel(panel, "writingCaption", QStringLiteral("書き込み中"),
                                    {72, 46, 185, 48}, 40);
    activityDots =
        MakeLargeLabel(panel, "activityDots", QStringLiteral("・・・"), {256, 78, 30, 24}, 20);
    // The caption measures wider than its design box in a Japanese face: the
    // dots follow it instead of covering its last character, and both move
    // left as far as the window's edge needs.
    const int dotsLeft = std::max(activityDots->x(), writingCaption->geometry().right() + 1);
    const int overflow = std::max(0, dotsLeft + activityDots->width() - width());
    writingCaption->move(writingCaption->x() - overflow, writingCaption->y());
    activityDots->move(dotsLeft - overflow, activityDots->y());

    cancelButton = new QPushButton(QStringLiteral("&Cancel"), panel);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setGeometry(129, 80, 75, 25);

    uploadStatus = MakeLabel(panel, "uploadStatus", QString(), {8, 0, 318, 20});
    uploadStatus->setAlignment(Qt::AlignCenter);
    uploadStatus->hide();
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
    const int captionsEnd =
        std::max(writingCaption->geometry().bottom(), activityDots->geometry().bottom());
    const QRect bar = progressFrame->geometry();
    progressFrame->setGeometry(bar.left(), captionsEnd + kGap, bar.width(), bar.height());
    uploadStatus->setGeometry(bar.left(), progressFrame->geometry().bottom() + kGap, bar.width(),
                              uploadStatus->sizeHint().height());
    uploadStatus->show();
    setFixedSize(width(), uploadStatus->geometry().bottom() + 2 * kGap);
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
