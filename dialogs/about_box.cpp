/*
 * Builds a fixed-size dialog from the version texts that the reader returns by index and from the
 * firmware's details. The constructor fills in all the texts once, while the icon is fetched again
 * at each show. Mouse releases on the icon label pass through the event filter to iconSwitch_,
 * which holds the callback given to SetDiagnosticSwitch.
 */
#include "dialogs/about_box.h"

#include "widgets/center_on_screen.h"
#include "widgets/layout_fonts.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qvb {

namespace {
constexpr QSize kClientSize(298, 280);
// A SHA-256 written in hex has 64 digits, so 32 to a line makes two lines.
constexpr int kHashCharsPerLine = 32;
constexpr QSize kIconSize(69, 72);
constexpr int kFontPixels = 12;
// Version-text indices (see VersionKeyName).
constexpr int kFileDescription = 1;
constexpr int kFileVersion = 2;
constexpr int kLegalCopyright = 4;
constexpr int kProductName = 7;

// The colour goes in through the palette's WindowText role, which QLabel draws its text with. The
// font size is in pixels, so it does not grow with the screen's DPI as a point size would.
QLabel* MakeLabel(const char* name, const QString& text, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic")});
    font.setPixelSize(kFontPixels);
    label->setFont(WithJapaneseFallbacks(font));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}
}  // namespace

AboutBox::AboutBox(QWidget* owner, const VersionReader& readVersion, const FirmwareInfo& firmware)
    : QDialog(owner) {
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("バージョン情報"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    programIcon_ = new QLabel(panel);
    programIcon_->setObjectName(QStringLiteral("programIcon"));
    // The size is fixed because the label is still empty here: the layout, and the height worked
    // out at the end, must not depend on the picture.
    programIcon_->setFixedSize(kIconSize);
    // QLabel has no clicked signal, so the dialog watches the label's events in eventFilter.
    programIcon_->installEventFilter(this);

    const QColor blue(0, 0, 255);
    const QColor lime(0, 255, 0);
    auto* productName = MakeLabel("productName", readVersion(kProductName), blue, panel);
    // The product's name is wider than the room beside the icon at 12 pixels
    // in a Japanese face: it wraps instead of losing its end.
    productName->setWordWrap(true);
    auto* version = MakeLabel(
        "version", QStringLiteral("     Version ") + readVersion(kFileVersion), blue, panel);
    auto* copyright = MakeLabel("copyright", readVersion(kLegalCopyright), blue, panel);
    auto* comments = MakeLabel("comments", readVersion(kFileDescription), lime, panel);
    comments->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    comments->setWordWrap(true);
    const QColor red(255, 0, 0);
    // Red marks a test image; any other firmware is shown in blue like the version lines.
    auto* firmwareText = MakeLabel("firmware", FirmwareVersionText(firmware, kHashCharsPerLine),
                                   firmware.testImage ? red : blue, panel);

    auto* titles = new QVBoxLayout;
    titles->addWidget(productName);
    titles->addWidget(version);
    titles->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(programIcon_);
    top->addLayout(titles, 1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(top);
    panelLayout->addWidget(copyright);
    // The only stretch in this layout, so spare height goes to the description and the firmware
    // text stays at the bottom.
    panelLayout->addWidget(comments, 1);
    panelLayout->addWidget(firmwareText);

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addWidget(okButton, 0, Qt::AlignHCenter);
    okButton->setFocus();
    // The described size, taller only where the faces' lines need more room.
    const int neededHeight = std::max(layout->totalMinimumSize().height(),
                                      layout->totalHeightForWidth(kClientSize.width()));
    // Wrapped labels need a height that depends on the width, so the larger of both measures
    // counts. If 310 is needed the box becomes 298 x 310; if 250 is needed it stays 298 x 280.
    setFixedSize(kClientSize.width(), std::max(kClientSize.height(), neededHeight));
}

void AboutBox::SetDiagnosticSwitch(std::function<void()> turnOn) {
    iconSwitch_.SetOnSwitch(std::move(turnOn));
}

void AboutBox::showEvent(QShowEvent* event) {
    // The main window may set the program's icon after the box was created.
    const QIcon icon = QApplication::windowIcon();
    // Without a program icon the label keeps what it had.
    if (!icon.isNull()) {
        programIcon_->setPixmap(icon.pixmap(kIconSize));
    }
    CenterOnScreen(*this);
    QDialog::showEvent(event);
}

// A click counts when the left button is released inside the icon; dragging off it before letting
// go does nothing. The event is only observed: the base class decides the result, so the label
// still gets it.
bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == programIcon_ && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            programIcon_->rect().contains(mouse->position().toPoint())) {
            // The modifiers of the click itself stand for the key state at
            // that moment.
            iconSwitch_.Click(mouse->modifiers().testFlag(Qt::ControlModifier));
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace qvb
