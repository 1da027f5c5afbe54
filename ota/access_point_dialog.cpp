#include "ota/access_point_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include "app/widgets/center_on_screen.h"
#include "app/widgets/layout_fonts.h"
#include "app/widgets/palette.h"
#include "ota/write_texts.h"

namespace qvb {

namespace {
constexpr int kWidth = 384;
constexpr int kHeight = 214;
constexpr int kPanelHeight = 175;
constexpr int kMemoHeight = 54;
constexpr int kBevel = 1;

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, int left) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, 181, 75, 25);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, int top, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->move(9, top);
    label->setFont(font);
    return label;
}
}  // namespace

AccessPointDialog::AccessPointDialog(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("ダイアログ"));
    setFixedSize(kWidth, kHeight);
    SetBackgroundColor(this, kClCream);

    OKBtn = MakeButton(this, "OKBtn", QStringLiteral("OK"), 78);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    CancelBtn = MakeButton(this, "CancelBtn", QStringLiteral("キャンセル"), 230);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, kWidth, kPanelHeight);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    lMessage1 = MakeLabel(Panel1, "lMessage1", 17, LayoutFont(QStringLiteral("Tahoma"), 13));
    lMessage2 = MakeLabel(Panel1, "lMessage2", 67, LayoutFont(QStringLiteral("Tahoma"), 13));
    STMessage1 =
        MakeLabel(Panel1, "STMessage1", 39, LayoutFont(QStringLiteral("ＭＳ ゴシック"), 13));
    STMessage2 =
        MakeLabel(Panel1, "STMessage2", 89, LayoutFont(QStringLiteral("ＭＳ ゴシック"), 13));
    for (QLabel* unused : {STMessage1, STMessage2}) {
        SetTextColor(unused, kClBlue);
        unused->hide();
    }

    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(kBevel, kPanelHeight - kBevel - kMemoHeight, kWidth - 2 * kBevel,
                       kMemoHeight);
    Memo1->setReadOnly(true);
    Memo1->setFont(LayoutFont(QStringLiteral("ＭＳ ゴシック"), 13));
    // The CJK stand-in fonts have tall lines: a thin margin keeps both detail
    // lines in the memo's 54 pixels.
    Memo1->document()->setDocumentMargin(2);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetBackgroundColor(Memo1, kClCream);
    SetTextColor(Memo1, kClNavy);

    setTabOrder(OKBtn, CancelBtn);
    CenterOnScreen(*this);
}

void AccessPointDialog::ShowPrompt(const AccessPointPrompt& prompt) {
    setWindowTitle(prompt.caption);
    lMessage1->setText(prompt.message1);
    lMessage1->adjustSize();
    lMessage2->setText(prompt.message2);
    lMessage2->adjustSize();
    for (const QString& line : prompt.detailLines) {
        Memo1->appendPlainText(line);
    }
    Memo1->moveCursor(QTextCursor::Start);
}

}  // namespace qvb
