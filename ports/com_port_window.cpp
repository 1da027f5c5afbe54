#include "ports/com_port_window.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "app/widgets/center_on_screen.h"
#include "app/widgets/layout_fonts.h"
#include "app/widgets/radio_group.h"
#include "ports/com_port_list.h"
#include "ports/com_speed.h"
#include "ports/device_change_watch.h"
#include "ports/device_manager.h"

namespace qvb {

namespace {
template <typename W>
W* Named(W* widget, const char* name, const QRect& rect) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(rect);
    return widget;
}

const QStringList kSpeedItems = {QStringLiteral("9600bps"),   QStringLiteral("19.2kbps"),
                                 QStringLiteral("38.4kbps"),  QStringLiteral("57.6kbps"),
                                 QStringLiteral("115.2kbps"), QStringLiteral("230.4kbps"),
                                 QStringLiteral("460.8kbps")};
const QStringList kParityItems = {QStringLiteral("なし"), QStringLiteral("奇数"),
                                  QStringLiteral("偶数")};
}  // namespace

ComPortWindow::ComPortWindow(QWidget* owner, const PortSource& source)
    : QDialog(owner), source_(source) {
    setWindowTitle(QStringLiteral(" COM Port"));
    setFixedSize(479, 409);
    setFont(LayoutFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    BuildControls();
    CenterOnScreen(*this);

    connect(LBComPort, &QListWidget::itemSelectionChanged, this, [this] {
        if (ChosenEntry() >= 0) {
            STComPort->setText(EntryText(ChosenEntry()));
        }
    });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, [this] { OpenDeviceManager(this); });
    auto* watch = new DeviceChangeWatch(this, source_);
    connect(watch, &DeviceChangeWatch::DevicesChanged, this, &ComPortWindow::RefillPortList);
    UpdateOpenButton();
}

void ComPortWindow::BuildControls() {
    OKBtn = Named(new QPushButton(QStringLiteral("Open"), this), "OKBtn", {150, 374, 75, 25});
    OKBtn->setDefault(true);
    CancelBtn =
        Named(new QPushButton(QStringLiteral("キャンセル"), this), "CancelBtn", {254, 374, 75, 25});

    Panel1 = Named(new QFrame(this), "Panel1", {0, 0, 479, 364});
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label1 = Named(new QLabel(QStringLiteral("COM Port"), Panel1), "Label1", {16, 10, 200, 16});
    STComPort = Named(new QLabel(Panel1), "STComPort", {16, 30, 447, 24});
    STComPort->setAlignment(Qt::AlignCenter);
    STComPort->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    LBComPort = Named(new QListWidget(Panel1), "LBComPort", {16, 62, 447, 160});
    LBComPort->setSelectionMode(QAbstractItemView::SingleSelection);

    RGComSpeed = new RadioGroup(QStringLiteral("RGComSpeed"), QStringLiteral("Speed"), kSpeedItems,
                                2, Panel1);
    RGComSpeed->setGeometry(16, 232, 290, 120);
    RGParity = new RadioGroup(QStringLiteral("RGParity"), QStringLiteral("Parity"), kParityItems, 1,
                              Panel1);
    RGParity->setGeometry(318, 232, 145, 90);
    Button1 = Named(new QPushButton(QStringLiteral("ポートの確認..."), Panel1), "Button1",
                    {318, 327, 145, 25});
    Button1->setVisible(HasDeviceManager());

    CBNoVerCheck = Named(new QCheckBox(QStringLiteral("No Version Check"), Panel1), "CBNoVerCheck",
                         {16, 352, 140, 10});
    USE_USBOTA = Named(new QCheckBox(QStringLiteral("USBモードで実行"), Panel1), "USE_USBOTA",
                       {160, 352, 140, 10});
    CBNoVerCheck->hide();
    USE_USBOTA->hide();

    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, LBComPort);
    setTabOrder(LBComPort, RGComSpeed);
    setTabOrder(RGComSpeed, RGParity);
    setTabOrder(RGParity, Button1);
}

void ComPortWindow::AddPortEntries(const ComPortList& ports) {
    for (const ComPortRecord& port : ports.Ports) {
        LBComPort->addItem(PortEntryText(port));
    }
    UpdateOpenButton();
}

void ComPortWindow::RefillPortList() {
    ComPortList ports(source_);
    const QString shown = STComPort->text();
    LBComPort->clear();
    ports.EnumPorts();
    AddPortEntries(ports);
    // "Open" takes the chosen entry, so the choice must stay the port that
    // STComPort shows: the same entry while it is listed, else the first.
    const QList<QListWidgetItem*> same = LBComPort->findItems(shown, Qt::MatchExactly);
    ChooseEntry(same.isEmpty() ? 0 : LBComPort->row(same.first()));
    if (EntryCount() == 0) {
        STComPort->clear();
    }
}

int ComPortWindow::EntryCount() const {
    return LBComPort->count();
}

QString ComPortWindow::EntryText(int index) const {
    const QListWidgetItem* item = LBComPort->item(index);
    return item != nullptr ? item->text() : QString();
}

void ComPortWindow::ChooseEntry(int index) {
    if (index >= 0 && index < EntryCount()) {
        LBComPort->setCurrentRow(index);
    } else {
        LBComPort->clearSelection();
    }
}

int ComPortWindow::ChosenEntry() const {
    const QList<QListWidgetItem*> chosen = LBComPort->selectedItems();
    return chosen.isEmpty() ? -1 : LBComPort->row(chosen.first());
}

QString ComPortWindow::ShownPort() const {
    return STComPort->text();
}

void ComPortWindow::SetSpeedCode(int code) {
    RGComSpeed->SetItemIndex(SpeedCodeToItem(code));
}

int ComPortWindow::SpeedCode() const {
    return SpeedItemToCode(RGComSpeed->ItemIndex());
}

void ComPortWindow::SetParityCode(int code) {
    RGParity->SetItemIndex(ParityCodeToItem(code));
}

int ComPortWindow::ParityCode() const {
    return ParityItemToCode(RGParity->ItemIndex());
}

void ComPortWindow::UpdateOpenButton() {
    // With no port listed there is nothing to open.
    OKBtn->setEnabled(EntryCount() > 0);
}

}  // namespace qvb
