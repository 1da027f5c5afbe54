/*
 * Edits the program's settings on two tabs, one for writing over the serial port and one for
 * writing over the network. The caller fills the controls with Load, shows the dialog and reads
 * the result with Values; nothing is stored here. Paths can be typed, picked with a browse button
 * or dropped on their field, and a picked or dropped partition table also sets the SPIFFS offset.
 * OK runs accept, which checks the uploader path, the SSID and the password, and keeps the dialog
 * open when one is refused. Cancel skips the checks.
 */
#include "dialogs/config_dialog.h"

#include "board/credential_limit.h"
#include "core/capped_file.h"
#include "core/folder_part.h"
#include "core/message_boxes.h"
#include "dialogs/partition_table.h"
#include "dialogs/text_file.h"
#include "ota/espota_selection.h"
#include "widgets/center_on_screen.h"
#include "widgets/file_drop_target.h"
#include "widgets/hex_spin_box.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvb {

namespace {
constexpr QSize kClientSize(487, 474);
constexpr int kOctetMax = 255;
constexpr int kPortMax = 65535;

const QString kErrorCaption = QStringLiteral("エラー");
const QString kWrongFileKind =
    QStringLiteral("ファイルの種別が違います。CSVファイルをDropしてください");
// These filters narrow only what the file picker offers; a typed or dropped path does not pass
// through them.
const QString kEspToolFilter = QStringLiteral("esptool実行ファイル (*.exe)");
const QString kEspOtaFilter = QStringLiteral("espota実行ファイル (*.exe)");
const QString kPartitionFilter = QStringLiteral("Partition Tablesファイル (*.csv)");

QLineEdit* MakeEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The range also bounds what Load sets, since QSpinBox clamps: 300 in an octet edit becomes 255.
// The narrowing casts in Values rely on this.
QSpinBox* MakeNumberEdit(const QString& name, int max, QWidget* parent) {
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(name);
    edit->setRange(0, max);
    return edit;
}

// Four octet edits in a row, named prefix1 .. prefix4.
QHBoxLayout* MakeOctetRow(const QString& prefix, std::array<QSpinBox*, 4>& edits, QWidget* parent) {
    auto* row = new QHBoxLayout;
    for (size_t i = 0; i < edits.size(); ++i) {
        // The names count from 1 and the array from 0: ipOctet1 is edits[0], the leftmost octet.
        edits[i] = MakeNumberEdit(prefix + QString::number(i + 1), kOctetMax, parent);
        row->addWidget(edits[i]);
    }
    return row;
}

// The first widget takes all the spare width, so the path edit grows and the browse button keeps
// its size.
QHBoxLayout* Row(QWidget* first, QWidget* second) {
    auto* row = new QHBoxLayout;
    row->addWidget(first, 1);
    row->addWidget(second);
    return row;
}
}  // namespace

ConfigDialog::ConfigDialog(MessageBoxes& boxes, QWidget* owner, FilePicker picker)
    : QDialog(owner), boxes_(boxes), picker_(std::move(picker)), pages_(new QTabWidget(this)) {
    setObjectName(QStringLiteral("configDialog"));
    setWindowTitle(QStringLiteral("プログラムの設定"));
    setFixedSize(kClientSize);

    pages_->setObjectName(QStringLiteral("pages"));
    // The build functions create the controls that the drop targets and the checkbox connection
    // below use, so the pages come first. The tab widget takes ownership of both pages.
    pages_->addTab(BuildUsbPage(), QStringLiteral("USB/RS232C"));
    pages_->addTab(BuildOtaPage(), QStringLiteral("OTA"));
    pages_->setCurrentIndex(0);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    // Goes to this class's accept with its checks, while Cancel is wired straight to
    // QDialog::reject.
    connect(ok, &QPushButton::clicked, this, &ConfigDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);

    new FileDropTarget(espTool_, [this](const QStringList& p) { DropProgram(espTool_, p); });
    new FileDropTarget(partitionFile_, [this](const QStringList& p) { DropPartitionTable(p); });
    new FileDropTarget(espOta_, [this](const QStringList& p) { DropProgram(espOta_, p); });

    connect(useSpiffs_, &QCheckBox::toggled, this, &ConfigDialog::UpdateSpiffsControls);
    // toggled fires only on a change, so the initial unchecked state has to be applied by hand
    // once.
    UpdateSpiffsControls();
}

// The button does nothing by itself; the caller connects it to the edit it belongs to.
QToolButton* ConfigDialog::MakeBrowseButton(const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("..."));
    return button;
}

QWidget* ConfigDialog::BuildUsbPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("usbPage"));

    espTool_ = MakeEdit("espTool", page);
    auto* espToolBrowse = MakeBrowseButton("espToolBrowse", page);
    // The lambda reads espTool_ when clicked. FolderRule::Always makes the picker start from the
    // folder of the path now in the field.
    connect(espToolBrowse, &QToolButton::clicked, this,
            [this] { PickInto(espTool_, kEspToolFilter, FolderRule::Always); });

    // Values hands out the position of the chosen item, not its text. Moving or inserting an item
    // in this or the other radio groups changes what an already stored index selects.
    spiSpeed_ = new RadioGroup(QStringLiteral("spiSpeed"), QStringLiteral("SPI Speed"),
                               {QStringLiteral("80MHz"), QStringLiteral("40MHz")}, 1, page);
    spiMode_ = new RadioGroup(QStringLiteral("spiMode"), QStringLiteral("SPI Mode"),
                              {QStringLiteral("QIO"), QStringLiteral("DIO"), QStringLiteral("QOUT"),
                               QStringLiteral("DOUT")},
                              1, page);
    // The rates are not in numeric order; their order is what the stored index refers to, so
    // sorting them would change the speed of existing settings.
    uploadSpeed_ = new RadioGroup(
        QStringLiteral("uploadSpeed"), QStringLiteral("Upload Speed"),
        {QStringLiteral("921600"), QStringLiteral("115200"), QStringLiteral("256000"),
         QStringLiteral("230400"), QStringLiteral("512000"), QStringLiteral("1500000")},
        1, page);

    auto* boot = new QCheckBox(QStringLiteral("bootloader"), page);
    boot->setObjectName(QStringLiteral("bootloader"));
    useSpiffs_ = new QCheckBox(QStringLiteral("spiffs"), page);
    useSpiffs_->setObjectName(QStringLiteral("useSpiffs"));

    partitionLabel_ =
        MakeLabel("partitionLabel", QStringLiteral("Partition Tables(CSV File)"), page);
    partitionFile_ = MakeEdit("partitionFile", page);
    partitionBrowse_ = MakeBrowseButton("partitionBrowse", page);
    // Unlike the other browse buttons this one goes through PickPartitionTable, which also reads
    // the offset from the chosen file.
    connect(partitionBrowse_, &QToolButton::clicked, this, &ConfigDialog::PickPartitionTable);
    offsetLabel_ = MakeLabel("offsetLabel", QStringLiteral("Offset(HEX)"), page);
    spiffsOffset_ = new HexSpinBox(page);
    spiffsOffset_->setObjectName(QStringLiteral("spiffsOffset"));

    auto* radios = new QHBoxLayout;
    radios->addWidget(spiSpeed_);
    radios->addWidget(spiMode_);
    radios->addWidget(uploadSpeed_);
    auto* checks = new QHBoxLayout;
    checks->addWidget(boot);
    checks->addWidget(useSpiffs_);
    checks->addStretch();
    auto* offsetRow = new QHBoxLayout;
    offsetRow->addWidget(offsetLabel_);
    offsetRow->addWidget(spiffsOffset_);
    offsetRow->addStretch();

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(MakeLabel("espToolLabel", QStringLiteral("esptool"), page));
    layout->addLayout(Row(espTool_, espToolBrowse));
    layout->addLayout(radios);
    layout->addLayout(checks);
    layout->addWidget(partitionLabel_);
    layout->addLayout(Row(partitionFile_, partitionBrowse_));
    layout->addLayout(offsetRow);
    layout->addStretch();
    return page;
}

QWidget* ConfigDialog::BuildOtaPage() {
    // Kept in a member and set before anything else: the two group builders use it as their
    // parent, and the checks in accept bring it to the front.
    otaPage_ = new QWidget;
    otaPage_->setObjectName(QStringLiteral("otaPage"));

    espOta_ = MakeEdit("espOta", otaPage_);
    auto* espOtaBrowse = MakeBrowseButton("espOtaBrowse", otaPage_);
    connect(espOtaBrowse, &QToolButton::clicked, this,
            [this] { PickInto(espOta_, kEspOtaFilter, FolderRule::Always); });

    // The board is only ever set up as an access point.
    apMode_ = new QCheckBox(QStringLiteral("APモード"), otaPage_);
    apMode_->setObjectName(QStringLiteral("apMode"));
    apMode_->setChecked(true);
    // Checked and disabled, and Load leaves it alone, so Values reports apMode as true.
    apMode_->setEnabled(false);

    auto* layout = new QVBoxLayout(otaPage_);
    layout->addWidget(MakeLabel("espOtaLabel", QStringLiteral("espota"), otaPage_));
    layout->addLayout(Row(espOta_, espOtaBrowse));
    layout->addWidget(apMode_);
    layout->addWidget(BuildWifiGroup());
    layout->addWidget(BuildTcpIpGroup());
    layout->addStretch();
    return otaPage_;
}

QWidget* ConfigDialog::BuildWifiGroup() {
    auto* group = new QGroupBox(QStringLiteral("WiFi 設定"), otaPage_);
    group->setObjectName(QStringLiteral("wifiGroup"));
    ssid_ = new QComboBox(group);
    ssid_->setObjectName(QStringLiteral("ssid"));
    ssid_->setEditable(true);
    // The typed name is the value; Enter must not add it as a second item.
    ssid_->setInsertPolicy(QComboBox::NoInsert);
    password_ = MakeEdit("password", group);
    // Hides the characters on screen only; text() still returns the real password for the check
    // and for Values.
    password_->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("SSID"), ssid_);
    form->addRow(QStringLiteral("Password"), password_);
    return group;
}

QWidget* ConfigDialog::BuildTcpIpGroup() {
    auto* group = new QGroupBox(QStringLiteral("TCP/IP 設定"), otaPage_);
    group->setObjectName(QStringLiteral("tcpIpGroup"));
    dhcp_ = new RadioGroup(QStringLiteral("dhcp"), QStringLiteral("DHCP"),
                           {QStringLiteral("手動（IP指定）"), QStringLiteral("自動（DHCP）")}, 2,
                           group);
    // The upper bound of 65535 is the largest value that fits the 16-bit tcpPort field in Values.
    tcpPort_ = MakeNumberEdit(QStringLiteral("tcpPort"), kPortMax, group);

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(tcpPort_);
    portRow->addStretch();
    auto* form = new QFormLayout(group);
    form->addRow(dhcp_);
    form->addRow(QStringLiteral("IPアドレス"), MakeOctetRow(QStringLiteral("ipOctet"), ip_, group));
    form->addRow(QStringLiteral("ポート番号"), portRow);
    form->addRow(QStringLiteral("ネットマスク"),
                 MakeOctetRow(QStringLiteral("maskOctet"), mask_, group));
    return group;
}

// Sets every control that Values reads back, except the fixed AP mode box. It may be called again
// before each showing; nothing from an earlier, cancelled edit is left in these controls.
void ConfigDialog::Load(const ConfigDialogValues& values) {
    espTool_->setText(values.espToolPath);
    espOta_->setText(values.espOtaPath);
    // Remembers the path as it was stored, so CheckEspota can tell whether the user changed it.
    loadedEspOta_ = values.espOtaPath;
    partitionFile_->setText(values.partitionTables);
    // The stored offset is signed and the spin box takes it as unsigned; the cast keeps the 32
    // bits, so -1 is passed as 0xFFFFFFFF. Values casts back the same way.
    spiffsOffset_->SetValue(static_cast<uint32_t>(values.spiffsOffset));
    // A change here emits toggled, which enables or disables the SPIFFS controls to match.
    useSpiffs_->setChecked(values.writeSpiffs);
    spiSpeed_->SetItemIndex(values.spiSpeed);
    spiMode_->SetItemIndex(values.spiMode);
    uploadSpeed_->SetItemIndex(values.uploadSpeed);

    // Clearing first keeps the list at one item, the stored name, however often Load is called.
    ssid_->clear();
    ssid_->addItem(values.ssid);
    ssid_->setCurrentIndex(0);
    password_->setText(values.password);
    dhcp_->SetItemIndex(values.dhcpIndex);
    for (size_t i = 0; i < ip_.size(); ++i) {
        ip_[i]->setValue(values.ipOctets[i]);
        mask_[i]->setValue(values.maskOctets[i]);
    }
    tcpPort_->setValue(values.tcpPort);
}

// Reads the controls as they stand, without checking anything; the checks belong to accept. The
// SPIFFS fields are returned even while they are disabled.
ConfigDialogValues ConfigDialog::Values() const {
    ConfigDialogValues values;
    values.espToolPath = espTool_->text();
    values.espOtaPath = espOta_->text();
    values.partitionTables = partitionFile_->text();
    values.spiffsOffset = static_cast<int32_t>(spiffsOffset_->Value());
    values.writeSpiffs = useSpiffs_->isChecked();
    values.spiSpeed = spiSpeed_->ItemIndex();
    values.spiMode = spiMode_->ItemIndex();
    values.uploadSpeed = uploadSpeed_->ItemIndex();

    // The combo box is editable, so this is the typed name, whether or not it matches the item in
    // the list.
    values.ssid = ssid_->currentText();
    values.password = password_->text();
    values.dhcpIndex = dhcp_->ItemIndex();
    for (size_t i = 0; i < ip_.size(); ++i) {
        // Loses nothing, because the octet edits are limited to 0 to 255.
        values.ipOctets[i] = static_cast<uint8_t>(ip_[i]->value());
        values.maskOctets[i] = static_cast<uint8_t>(mask_[i]->value());
    }
    values.tcpPort = static_cast<uint16_t>(tcpPort_->value());
    values.apMode = apMode_->isChecked();
    return values;
}

// The checks run from left to right and stop at the first failure, so the user sees one message at
// a time, with the focus in the field it concerns. Without the call to QDialog::accept the dialog
// stays open and keeps the input.
void ConfigDialog::accept() {
    if (CheckEspota() && CheckFitsInFrame(ssid_->currentText(), QStringLiteral("SSID"), ssid_) &&
        CheckFitsInFrame(password_->text(), QStringLiteral("パスワード"), password_)) {
        QDialog::accept();
    }
}

// A changed uploader path passes what the uploader selection asks of it and
// is kept absolute; an unchanged one is left as it was stored.
bool ConfigDialog::CheckEspota() {
    // An exact text comparison: a stored path that would now be refused does not block OK while
    // the user changes other settings.
    if (espOta_->text() == loadedEspOta_) {
        return true;
    }
    // A relative path is resolved against the program's own folder, not the current directory, and
    // the check then sees the same path that will be kept.
    const QString chosen =
        AbsoluteEspotaPath(espOta_->text(), QCoreApplication::applicationDirPath());
    const EspotaPathCheck check = CheckEspotaPath(chosen);
    if (check != EspotaPathCheck::Ok) {
        // OK can be pressed on the USB tab, so the tab with the refused field is brought forward
        // before the message appears.
        pages_->setCurrentWidget(otaPage_);
        espOta_->setFocus();
        ShowEspotaRefusal(boxes_, check);
        return false;
    }
    // Written back into the field because Values reads the path from there.
    espOta_->setText(chosen);
    return true;
}

// The limit counts bytes, not characters, so a name in multi-byte characters reaches it with fewer
// of them. On refusal the text is left as typed for the user to shorten, and what names the field
// in the message.
bool ConfigDialog::CheckFitsInFrame(const QString& text, const QString& what, QWidget* control) {
    if (FitsInParameterFrame(text)) {
        return true;
    }
    pages_->setCurrentWidget(otaPage_);
    control->setFocus();
    boxes_.Error(what + QStringLiteral("が長すぎます。\n\n") +
                     QString::number(kMaxCredentialBytes) +
                     QStringLiteral("バイト以内で入力してください。"),
                 kErrorCaption);
    return false;
}

void ConfigDialog::showEvent(QShowEvent* event) {
    CenterOnScreen(*this);
    QDialog::showEvent(event);
}

// Only the access changes: the path and offset keep their contents, so switching the box off and
// on again loses nothing.
void ConfigDialog::UpdateSpiffsControls() {
    const bool on = useSpiffs_->isChecked();
    // The element type is spelled out because the members are pointers to different widget
    // classes, from which a plain braced list could not deduce one type.
    for (QWidget* control : std::initializer_list<QWidget*>{
             partitionLabel_, partitionFile_, partitionBrowse_, offsetLabel_, spiffsOffset_}) {
        control->setEnabled(on);
    }
}

// Returns true only when a file was picked. openFolder_ is shared by the three browse buttons:
// with OnlyWhenPathSet and an empty field it keeps the folder of an earlier browse, so the picker
// opens there again.
bool ConfigDialog::PickInto(QLineEdit* edit, const QString& filter, FolderRule rule) {
    if (rule == FolderRule::Always || !edit->text().isEmpty()) {
        openFolder_ = FolderPart(edit->text());
    }
    const QString path = picker_({this, filter, openFolder_});
    // An empty path means that nothing was chosen; the field keeps its text.
    if (path.isEmpty()) {
        return false;
    }
    // Shown in the system's own style: on Windows C:/tools/a.exe becomes C:\tools\a.exe.
    edit->setText(QDir::toNativeSeparators(path));
    return true;
}

void ConfigDialog::PickPartitionTable() {
    // The offset is read only after a successful pick or drop. A path typed into the field does
    // not change it.
    if (PickInto(partitionFile_, kPartitionFilter, FolderRule::OnlyWhenPathSet)) {
        ReadSpiffsOffsetFrom(partitionFile_->text());
    }
}

// A folder or a missing file is not something to take over.
void ConfigDialog::DropProgram(QLineEdit* edit, const QStringList& paths) {
    // Only the first of several dropped files is used. The list must not be empty, since first()
    // needs an element.
    const QString& path = paths.first();
    if (!QFileInfo(path).isFile()) {
        boxes_.Beep();
        return;
    }
    edit->setText(QDir::toNativeSeparators(path));
}

void ConfigDialog::DropPartitionTable(const QStringList& paths) {
    const QFileInfo file(paths.first());
    // Tested before the suffix, so a folder named x.csv gets the beep and not the message about
    // the file type.
    if (!file.isFile()) {
        boxes_.Beep();
        return;
    }
    // Lower-casing lets TABLE.CSV through. Only the part after the last dot counts, so
    // table.csv.txt is refused.
    if (file.suffix().toLower() != u"csv") {
        boxes_.Error(kWrongFileKind, kErrorCaption);
        return;
    }
    // The path is taken over before the file is read, so it stays in the field even if reading
    // fails.
    partitionFile_->setText(QDir::toNativeSeparators(file.filePath()));
    ReadSpiffsOffsetFrom(file.filePath());
}

// Sets the offset field from the table's SPIFFS entry. When the file is too large or unreadable, a
// message appears and the offset stays as it was.
void ConfigDialog::ReadSpiffsOffsetFrom(const QString& path) {
    const CappedRead read = ReadFileCapped(path);
    if (read.status == CappedRead::Status::TooLarge) {
        boxes_.Error(FileTooLargeText(path), kErrorCaption);
        return;
    }
    if (read.status != CappedRead::Status::Ok) {
        boxes_.Error(
            QStringLiteral("ファイルを読み込めませんでした。\n\n") + QDir::toNativeSeparators(path),
            kErrorCaption);
        return;
    }
    // A table in which no offset is found leaves the present value in place, without a message.
    if (const std::optional<uint32_t> offset = FindSpiffsOffset(SplitTextLines(read.bytes))) {
        spiffsOffset_->SetValue(*offset);
    }
}

}  // namespace qvb
