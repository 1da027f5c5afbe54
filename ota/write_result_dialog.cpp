#include "ota/write_result_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizePolicy>
#include <QVBoxLayout>

#include <algorithm>

#include "core/console_trace.h"
#include "ota/write_texts.h"
#include "widgets/layout_fonts.h"
#include "widgets/palette.h"

namespace qvb {

namespace {
constexpr int kButtonPanelHeight = 37;
constexpr int kHeadlineHeight = 96;
constexpr int kWidth = 459;
constexpr int kHeight = 186;
constexpr int kDetailMargin = 12;
// The window's title bar and border, which the screen must hold too.
constexpr int kWindowFrameAllowance = 48;
// Three lines of the detail stay in view however small the screen.
constexpr int kMinDetailHeight = 60;

QLabel* MakeCentredLabel(QWidget* parent, const char* name, int pixelHeight) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(LayoutFont(QStringLiteral("Tahoma"), pixelHeight));
    return label;
}
}  // namespace

WriteResultDialog::WriteResultDialog(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Res"));
    setFixedSize(kWidth, kHeight);

    textPanel = new QFrame(this);
    textPanel->setObjectName(QStringLiteral("textPanel"));
    headline = MakeCentredLabel(textPanel, "headline", 64);
    headline->setFixedHeight(kHeadlineHeight);
    detail = MakeCentredLabel(textPanel, "detail", 13);
    SetTextColor(detail, kClBlack);
    auto* texts = new QVBoxLayout(textPanel);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    texts->addWidget(headline);
    texts->addWidget(detail, 1);
    causeAndRemedyArea = new QScrollArea(textPanel);
    causeAndRemedyArea->setObjectName(QStringLiteral("causeAndRemedyArea"));
    causeAndRemedyArea->setFrameShape(QFrame::NoFrame);
    causeAndRemedyArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    causeAndRemedyArea->setWidgetResizable(true);
    causeAndRemedy = MakeCentredLabel(causeAndRemedyArea, "causeAndRemedy", 13);
    causeAndRemedy->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    causeAndRemedy->setWordWrap(true);
    // The lines wrap at the page's width even where one word (a folder's
    // path) is wider: a scroll area otherwise widens the label to that word,
    // and every line then wraps past the page's right edge.
    causeAndRemedy->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    causeAndRemedy->setContentsMargins(kDetailMargin, kDetailMargin, kDetailMargin, kDetailMargin);
    causeAndRemedy->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SetTextColor(causeAndRemedy, kClBlack);
    causeAndRemedyArea->setWidget(causeAndRemedy);
    causeAndRemedyArea->hide();
    texts->addWidget(causeAndRemedyArea);

    buttonPanel = new QFrame(this);
    buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    buttonPanel->setFixedHeight(kButtonPanelHeight);
    okButton = new QPushButton(QStringLiteral("OK"), buttonPanel);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    auto* buttonRow = new QHBoxLayout(buttonPanel);
    buttonRow->setContentsMargins(8, 6, 8, 6);
    buttonRow->addStretch(1);
    buttonRow->addWidget(okButton, 0, Qt::AlignTop);
    okButton->setFixedSize(75, 25);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(textPanel, 1);
    form->addWidget(buttonPanel);
}

void WriteResultDialog::ShowPage(const WriteResultPage& page) {
    headline->setText(page.headline);
    SetTextColor(headline, page.headlineColor);
    detail->setText(page.detail);
    setFixedSize(kWidth, PageHeight());
}

void WriteResultDialog::ShowDetail(const QStringList& lines) {
    if (lines.isEmpty()) {
        return;
    }
    causeAndRemedy->setText(lines.join(QLatin1Char('\n')));
    causeAndRemedyArea->show();
    // The page keeps the room it always had (more where its own text needs
    // it); the lines get what they need, or what the screen leaves and a
    // scroll bar.
    const int room = DetailRoomOnScreen();
    int needed = causeAndRemedy->heightForWidth(kWidth);
    if (needed > room) {
        needed = causeAndRemedy->heightForWidth(
            kWidth - causeAndRemedyArea->verticalScrollBar()->sizeHint().width());
    }
    // The label's own height, as a word-wrapped label's size hint reads
    // too tall for the area to know whether it must scroll.
    causeAndRemedy->setFixedHeight(needed);
    const int shown = std::min(needed, room);
    causeAndRemedyArea->setFixedHeight(shown);
    setFixedSize(kWidth, PageHeight() + shown);
}

int WriteResultDialog::PageHeight() const {
    const int describedTextHeight = kHeight - kButtonPanelHeight - kHeadlineHeight;
    return kHeadlineHeight + std::max(describedTextHeight, detail->sizeHint().height()) +
           kButtonPanelHeight;
}

int WriteResultDialog::DetailRoomOnScreen() const {
    const int screenHeight = screen()->availableGeometry().height();
    return std::max(kMinDetailHeight, screenHeight - kWindowFrameAllowance - PageHeight());
}

void ShowWriteResult(QWidget* mainWindow, WriteResult result, const QStringList& detail) {
    WriteResultDialog dialog(mainWindow);
    dialog.setWindowTitle(QStringLiteral("書き込み結果"));
    const WriteResultPage page = WriteResultPageFor(result);
    qCInfo(lcUserView).noquote() << "result:" << ResultCode(result) << page.headline << "|"
                                 << page.detail;
    if (!detail.isEmpty()) {
        qCInfo(lcUserView).noquote() << "result detail:" << detail.join(QStringLiteral(" | "));
    }
    dialog.ShowPage(page);
    dialog.ShowDetail(detail);
    dialog.exec();
}

}  // namespace qvb
