/*
 * Builds the port and speed dialog and keeps its list, its label and its Open button in step.
 * Entries come in through AddPortEntries, from a caller or from RefillPortList when the devices
 * change. A selection in the list updates the label through a signal, and RefillPortList later
 * uses the label's text to find the same entry again. Speed and parity pass through the com_speed
 * mappings in both directions, so callers deal in settings codes and the radio groups in item
 * indexes.
 */
#include "ports/com_port_window.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "ports/com_port_list.h"
#include "ports/com_speed.h"
#include "ports/device_change_watch.h"
#include "ports/device_manager.h"
#include "widgets/center_on_screen.h"
#include "widgets/layout_fonts.h"
#include "widgets/radio_group.h"

namespace qvb {

namespace {
// Returns the widget with its own type, so that one expression can create, name, place and assign
// it. The rectangle is relative to the widget's parent.
template <typename W>
W* Named(W* widget, const char* name, const QRect& rect) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(rect);
    return widget;
}

// The position in this list is the item index that com_speed maps to a code, so order and count
// must match kSpeedItemCount and its swap: item 0, 9600bps, is code 1.
const QStringList kSpeedItems = {QStringLiteral("9600bps"),   QStringLiteral("19.2kbps"),
                                 QStringLiteral("38.4kbps"),  QStringLiteral("57.6kbps"),
                                 QStringLiteral("115.2kbps"), QStringLiteral("230.4kbps"),
                                 QStringLiteral("460.8kbps")};
// Here the position is the parity code itself: 0, 1, 2.
const QStringList kParityItems = {QStringLiteral("なし"), QStringLiteral("奇数"),
                                  QStringLiteral("偶数")};
}  // namespace

ComPortWindow::ComPortWindow(QWidget* owner, const PortSource& source)
    : QDialog(owner), source_(source) {
    setWindowTitle(QStringLiteral(" COM Port"));
    setFixedSize(479, 409);
    setFont(LayoutFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    // Must come before the connections below, which use the widget pointers it sets.
    BuildControls();
    CenterOnScreen(*this);

    // An emptied selection leaves the label as it is, so the label can still name a port while
    // ChosenEntry gives -1.
    connect(portList, &QListWidget::itemSelectionChanged, this, [this] {
        if (ChosenEntry() >= 0) {
            shownPortLabel->setText(EntryText(ChosenEntry()));
        }
    });
    connect(openButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(deviceManagerButton, &QPushButton::clicked, this, [this] { OpenDeviceManager(this); });
    auto* watch = new DeviceChangeWatch(this, source_);
    connect(watch, &DeviceChangeWatch::DevicesChanged, this, &ComPortWindow::RefillPortList);
    // The list is still empty here, so Open starts disabled until AddPortEntries brings a port.
    UpdateOpenButton();
}

void ComPortWindow::BuildControls() {
    openButton =
        Named(new QPushButton(QStringLiteral("Open"), this), "openButton", {150, 374, 75, 25});
    openButton->setDefault(true);
    cancelButton = Named(new QPushButton(QStringLiteral("キャンセル"), this), "cancelButton",
                         {254, 374, 75, 25});

    panel = Named(new QFrame(this), "panel", {0, 0, 479, 364});
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    portCaption =
        Named(new QLabel(QStringLiteral("COM Port"), panel), "portCaption", {16, 10, 200, 16});
    shownPortLabel = Named(new QLabel(panel), "shownPortLabel", {16, 30, 447, 24});
    shownPortLabel->setAlignment(Qt::AlignCenter);
    shownPortLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    portList = Named(new QListWidget(panel), "portList", {16, 62, 447, 160});
    portList->setSelectionMode(QAbstractItemView::SingleSelection);

    speedGroup = new RadioGroup(QStringLiteral("speedGroup"), QStringLiteral("Speed"), kSpeedItems,
                                2, panel);
    speedGroup->setGeometry(16, 232, 290, 120);
    parityGroup = new RadioGroup(QStringLiteral("parityGroup"), QStringLiteral("Parity"),
                                 kParityItems, 1, panel);
    parityGroup->setGeometry(318, 232, 145, 90);
    deviceManagerButton = Named(new QPushButton(QStringLiteral("ポートの確認..."), panel),
                                "deviceManagerButton", {318, 327, 145, 25});
    deviceManagerButton->setVisible(HasDeviceManager());

    noVersionCheckBox = Named(new QCheckBox(QStringLiteral("No Version Check"), panel),
                              "noVersionCheckBox", {16, 352, 140, 10});
    usbModeBox = Named(new QCheckBox(QStringLiteral("USBモードで実行"), panel), "usbModeBox",
                       {160, 352, 140, 10});
    noVersionCheckBox->hide();
    usbModeBox->hide();

    // Each call puts its second widget right after its first, so the calls have to follow the
    // chain from Open to the device manager button.
    setTabOrder(openButton, cancelButton);
    setTabOrder(cancelButton, portList);
    setTabOrder(portList, speedGroup);
    setTabOrder(speedGroup, parityGroup);
    setTabOrder(parityGroup, deviceManagerButton);
}

// Appends without clearing and chooses nothing: the caller empties the list first if it wants a
// replacement, and calls ChooseEntry afterwards.
void ComPortWindow::AddPortEntries(const ComPortList& ports) {
    for (const ComPortRecord& port : ports.ports) {
        portList->addItem(PortEntryText(port));
    }
    UpdateOpenButton();
}

void ComPortWindow::RefillPortList() {
    ComPortList ports(source_);
    // Read before the list is rebuilt, because choosing an entry overwrites the label. With COM3
    // and COM5 listed and COM5 shown, a new COM4 moves COM5 from row 1 to row 2, and its text
    // finds it there.
    const QString shown = shownPortLabel->text();
    portList->clear();
    ports.EnumPorts();
    AddPortEntries(ports);
    // "Open" takes the chosen entry, so the choice must stay the port that
    // shownPortLabel shows: the same entry while it is listed, else the first.
    const QList<QListWidgetItem*> same = portList->findItems(shown, Qt::MatchExactly);
    // The whole entry text is compared, so a port whose description has changed counts as gone.
    // With an empty list, index 0 is out of range and ChooseEntry only clears the selection, which
    // is why the label is cleared separately below.
    ChooseEntry(same.isEmpty() ? 0 : portList->row(same.first()));
    if (EntryCount() == 0) {
        shownPortLabel->clear();
    }
}

int ComPortWindow::EntryCount() const {
    return portList->count();
}

QString ComPortWindow::EntryText(int index) const {
    const QListWidgetItem* item = portList->item(index);
    // An index outside the list gives a null item and so an empty text.
    return item != nullptr ? item->text() : QString();
}

void ComPortWindow::ChooseEntry(int index) {
    if (index >= 0 && index < EntryCount()) {
        // The label is not set here: the selection change does it through the handler connected in
        // the constructor.
        portList->setCurrentRow(index);
    } else {
        portList->clearSelection();
    }
}

int ComPortWindow::ChosenEntry() const {
    // Asks for the selection, not the current row, since clearSelection leaves the current row in
    // place and it would still name an entry after ChooseEntry(-1).
    const QList<QListWidgetItem*> chosen = portList->selectedItems();
    return chosen.isEmpty() ? -1 : portList->row(chosen.first());
}

QString ComPortWindow::ShownPort() const {
    return shownPortLabel->text();
}

void ComPortWindow::SetSpeedCode(int code) {
    speedGroup->SetItemIndex(SpeedCodeToItem(code));
}

int ComPortWindow::SpeedCode() const {
    return SpeedItemToCode(speedGroup->ItemIndex());
}

void ComPortWindow::SetParityCode(int code) {
    // A code outside 0..2 is not kept: 5 selects item 2, and ParityCode then reads back 2.
    parityGroup->SetItemIndex(ParityCodeToItem(code));
}

int ComPortWindow::ParityCode() const {
    return ParityItemToCode(parityGroup->ItemIndex());
}

// RefillPortList reaches this through AddPortEntries even when no port was found, so Open is
// disabled when the last port disappears.
void ComPortWindow::UpdateOpenButton() {
    // With no port listed there is nothing to open.
    openButton->setEnabled(EntryCount() > 0);
}

}  // namespace qvb
