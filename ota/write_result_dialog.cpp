#include "ota/write_result_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/log/console_trace.h"
#include "app/widgets/layout_fonts.h"
#include "app/widgets/palette.h"
#include "ota/write_texts.h"

namespace qvb {

namespace {
constexpr int kButtonPanelHeight = 37;
constexpr int kHeadlineHeight = 96;
constexpr int kWidth = 459;
constexpr int kHeight = 186;
constexpr int kDetailMargin = 12;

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

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    ST1 = MakeCentredLabel(Panel2, "ST1", 64);
    ST1->setFixedHeight(kHeadlineHeight);
    ST2 = MakeCentredLabel(Panel2, "ST2", 13);
    SetTextColor(ST2, kClBlack);
    auto* texts = new QVBoxLayout(Panel2);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    texts->addWidget(ST1);
    texts->addWidget(ST2, 1);
    STDetail = MakeCentredLabel(Panel2, "STDetail", 13);
    STDetail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    STDetail->setWordWrap(true);
    STDetail->setContentsMargins(kDetailMargin, kDetailMargin, kDetailMargin, kDetailMargin);
    SetTextColor(STDetail, kClBlack);
    STDetail->hide();
    texts->addWidget(STDetail);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(kButtonPanelHeight);
    Button1 = new QPushButton(QStringLiteral("OK"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    auto* buttonRow = new QHBoxLayout(Panel1);
    buttonRow->setContentsMargins(8, 6, 8, 6);
    buttonRow->addStretch(1);
    buttonRow->addWidget(Button1, 0, Qt::AlignTop);
    Button1->setFixedSize(75, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(Panel2, 1);
    form->addWidget(Panel1);
}

void WriteResultDialog::ShowPage(const WriteResultPage& page) {
    ST1->setText(page.headline);
    SetTextColor(ST1, page.headlineColor);
    ST2->setText(page.detail);
}

void WriteResultDialog::ShowDetail(const QStringList& lines) {
    if (lines.isEmpty()) {
        return;
    }
    STDetail->setText(lines.join(QLatin1Char('\n')));
    STDetail->show();
    // The page keeps the room it always had; the lines get what they need.
    const int needed = STDetail->heightForWidth(kWidth);
    STDetail->setFixedHeight(needed);
    setFixedSize(kWidth, kHeight + needed);
}

void ShowWriteResult(QWidget* mainWindow, int code, const QStringList& detail) {
    WriteResultDialog dialog(mainWindow);
    dialog.setWindowTitle(QStringLiteral("書き込み結果"));
    const WriteResultPage page = WriteResultPageFor(code);
    qCInfo(lcUserView).noquote() << "result:" << code << page.headline << "|" << page.detail;
    if (!detail.isEmpty()) {
        qCInfo(lcUserView).noquote() << "result detail:" << detail.join(QStringLiteral(" | "));
    }
    dialog.ShowPage(page);
    dialog.ShowDetail(detail);
    dialog.exec();
}

}  // namespace qvb
