/*
 * Builds a fixed-size dialog with two buttons at absolute pixel positions and fills it from a
 * prompt. The constructor creates the widgets and leaves the message texts empty; ShowPrompt
 * supplies the caption, the two messages and the detail lines. The buttons lead to accept and
 * reject, so the answer is the dialog's result. Qt parents own the widgets, so the public pointers
 * are valid while the dialog lives.
 */
#include "ota/access_point_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include "ota/write_texts.h"
#include "widgets/center_on_screen.h"
#include "widgets/layout_fonts.h"
#include "widgets/palette.h"

namespace qvb {

namespace {
// The panel takes the top 175 of the 214 pixel rows. The buttons sit in the strip below it, from
// 181 to 206.
constexpr int kWidth = 384;
constexpr int kHeight = 214;
constexpr int kPanelHeight = 175;
constexpr int kLinesHeight = 54;
constexpr int kBevel = 1;

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, int left) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, 181, 75, 25);
    return button;
}

// The label is only positioned here. Its size has to follow its text, so whoever sets the text
// calls adjustSize, or a long message would be cut off.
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

    okButton = MakeButton(this, "okButton", QStringLiteral("OK"), 78);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    cancelButton = MakeButton(this, "cancelButton", QStringLiteral("キャンセル"), 230);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    messagePanel = new QFrame(this);
    messagePanel->setObjectName(QStringLiteral("messagePanel"));
    messagePanel->setGeometry(0, 0, kWidth, kPanelHeight);
    messagePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    joinText = MakeLabel(messagePanel, "joinText", 17, LayoutFont(QStringLiteral("Tahoma"), 13));
    continueText =
        MakeLabel(messagePanel, "continueText", 67, LayoutFont(QStringLiteral("Tahoma"), 13));
    joinNote =
        MakeLabel(messagePanel, "joinNote", 39, LayoutFont(QStringLiteral("ＭＳ ゴシック"), 13));
    continueNote = MakeLabel(messagePanel, "continueNote", 89,
                             LayoutFont(QStringLiteral("ＭＳ ゴシック"), 13));
    // Hidden explicitly, since showing the dialog would otherwise show these two with its other
    // children.
    for (QLabel* unused : {joinNote, continueNote}) {
        SetTextColor(unused, kClBlue);
        unused->hide();
    }

    accessPointLines = new QPlainTextEdit(messagePanel);
    accessPointLines->setObjectName(QStringLiteral("accessPointLines"));
    // The box rests on the panel's lower edge inside the bevel: its top is 175 - 1 - 54 = 120 and
    // its width 384 - 2 = 382.
    accessPointLines->setGeometry(kBevel, kPanelHeight - kBevel - kLinesHeight, kWidth - 2 * kBevel,
                                  kLinesHeight);
    accessPointLines->setReadOnly(true);
    accessPointLines->setFont(LayoutFont(QStringLiteral("ＭＳ ゴシック"), 13));
    // The CJK stand-in fonts have tall lines: a thin margin keeps both detail
    // lines in its 54 pixels.
    accessPointLines->document()->setDocumentMargin(2);
    // A scroll bar would take room from the small box, so lines beyond its height are simply out
    // of view.
    accessPointLines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    accessPointLines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetBackgroundColor(accessPointLines, kClCream);
    SetTextColor(accessPointLines, kClNavy);

    setTabOrder(okButton, cancelButton);
    CenterOnScreen(*this);
}

void AccessPointDialog::ShowPrompt(const AccessPointPrompt& prompt) {
    setWindowTitle(prompt.caption);
    joinText->setText(prompt.joinText);
    joinText->adjustSize();
    continueText->setText(prompt.continueText);
    continueText->adjustSize();
    // Lines are added to what the box already holds, while the labels' texts are replaced.
    for (const QString& line : prompt.detailLines) {
        accessPointLines->appendPlainText(line);
    }
    // Appending can scroll the box down; this brings the first line back into view.
    accessPointLines->moveCursor(QTextCursor::Start);
}

}  // namespace qvb
