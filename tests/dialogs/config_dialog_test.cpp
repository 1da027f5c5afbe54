#include "dialogs/config_dialog.h"

#include "core/capped_file.h"

#include "tests/support/fake_message_boxes.h"
#include "widgets/hex_spin_box.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>

namespace qvb {
namespace {

using test::FakeMessageBoxes;

const QString kWrongKind =
    QStringLiteral("ファイルの種別が違います。CSVファイルをDropしてください");
const QString kSpiffsTable = QStringLiteral(
    "# Name,   Type, SubType, Offset,  Size, Flags\n"
    "nvs,      data, nvs,     0x9000,  0x5000,\n"
    "spiffs,   data, spiffs,  0x290000,0x170000,\n");

ConfigDialogValues SampleValues() {
    ConfigDialogValues v;
    v.espToolPath = QStringLiteral("/opt/esp/esptool.exe");
    v.espOtaPath = QStringLiteral("/opt/ota/espota.exe");
    v.partitionTables = QStringLiteral("/opt/esp/partitions.csv");
    v.spiffsOffset = 0x8000;
    v.writeSpiffs = true;
    v.spiSpeed = 1;
    v.spiMode = 3;
    v.uploadSpeed = 5;
    v.ssid = QStringLiteral("QVB-AP");
    v.password = QStringLiteral("secret");
    v.ipOctets = {192, 168, 4, 1};
    v.tcpPort = 65535;
    v.maskOctets = {255, 255, 255, 0};
    v.apMode = true;
    v.dhcpIndex = 1;
    return v;
}

class ConfigDialogTest : public ::testing::Test {
protected:
    ConfigDialogTest()
        : dialog_(boxes_, nullptr, [this](const FilePickRequest& request) {
              requests_.push_back(request);
              const QString answer = answers_.empty() ? QString() : answers_.front();
              if (!answers_.empty()) {
                  answers_.pop_front();
              }
              return answer;
          }) {}

    template <typename T>
    T* Find(const char* name) const {
        T* widget = dialog_.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString Text(const char* edit) const { return Find<QLineEdit>(edit)->text(); }
    uint32_t Offset() const { return Find<HexSpinBox>("spiffsOffset")->Value(); }

    QString MakeFile(const QString& name, const QString& content = QString()) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
        return path;
    }

    void Drop(const char* edit, const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls << QUrl::fromLocalFile(path);
        }
        QMimeData mime;
        mime.setUrls(urls);
        // Qt delivers a drop to the widget that accepted the drag's entry.
        QLineEdit* target = Find<QLineEdit>(edit);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        ASSERT_TRUE(drop.isAccepted());
    }

    void Browse(const char* button, const QString& answer) {
        answers_.push_back(answer);
        Find<QToolButton>(button)->click();
    }

    FakeMessageBoxes boxes_;
    std::vector<FilePickRequest> requests_;
    std::deque<QString> answers_;
    ConfigDialog dialog_;
    QTemporaryDir dir_;
};

TEST_F(ConfigDialogTest, PagesAndFixedControls) {
    EXPECT_EQ(dialog_.windowTitle(), QStringLiteral("プログラムの設定"));
    EXPECT_EQ(dialog_.size(), QSize(487, 474));
    auto* pages = Find<QTabWidget>("pages");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->currentWidget()->objectName(), "usbPage");
    EXPECT_EQ(pages->tabText(0), "USB/RS232C");
    EXPECT_EQ(pages->widget(1)->objectName(), "otaPage");
    EXPECT_EQ(pages->tabText(1), "OTA");

    auto* apMode = Find<QCheckBox>("apMode");
    EXPECT_TRUE(apMode->isChecked());
    EXPECT_FALSE(apMode->isEnabled());
    EXPECT_EQ(Find<QLineEdit>("password")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Find<QComboBox>("ssid")->isEditable());
    EXPECT_TRUE(Find<RadioGroup>("spiSpeed")->isEnabled());
    EXPECT_TRUE(Find<RadioGroup>("spiMode")->isEnabled());
    EXPECT_EQ(Find<RadioGroup>("uploadSpeed")->ItemCount(), 6);
    EXPECT_EQ(Find<QPushButton>("cancelButton")->text(), QStringLiteral("キャンセル"));
    EXPECT_TRUE(Find<QPushButton>("okButton")->isDefault());

    for (const char* name : {"ipOctet1", "ipOctet2", "ipOctet3", "ipOctet4", "maskOctet1",
                             "maskOctet2", "maskOctet3", "maskOctet4"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Find<QSpinBox>(name)->minimum(), 0);
        EXPECT_EQ(Find<QSpinBox>(name)->maximum(), 255);
    }
    EXPECT_EQ(Find<QSpinBox>("tcpPort")->maximum(), 65535);
}

TEST_F(ConfigDialogTest, ValuesComeBackAsLoaded) {
    const ConfigDialogValues values = SampleValues();
    dialog_.Load(values);
    EXPECT_EQ(dialog_.Values(), values);
    EXPECT_EQ(Find<QComboBox>("ssid")->count(), 1);
    EXPECT_EQ(Find<HexSpinBox>("spiffsOffset")->text(), "8000");
}

TEST_F(ConfigDialogTest, LoadingClampsAndKeepsTheFixedControls) {
    ConfigDialogValues values = SampleValues();
    values.spiffsOffset = -1;
    values.uploadSpeed = 9;
    values.spiMode = -4;
    values.apMode = false;
    dialog_.Load(values);
    const ConfigDialogValues back = dialog_.Values();
    EXPECT_EQ(back.spiffsOffset, -1);
    EXPECT_EQ(Find<HexSpinBox>("spiffsOffset")->text(), "FFFFFFFF");
    EXPECT_EQ(back.uploadSpeed, 5);
    EXPECT_EQ(back.spiMode, -1);
    EXPECT_TRUE(back.apMode);
}

TEST_F(ConfigDialogTest, SpiffsControlsFollowTheSpiffsBox) {
    const char* controls[] = {"partitionLabel", "partitionFile", "partitionBrowse", "offsetLabel",
                              "spiffsOffset"};
    auto expectEnabled = [&](bool enabled) {
        for (const char* name : controls) {
            SCOPED_TRACE(name);
            EXPECT_EQ(Find<QWidget>(name)->isEnabled(), enabled);
        }
    };
    expectEnabled(false);
    ConfigDialogValues values = SampleValues();
    values.writeSpiffs = true;
    dialog_.Load(values);
    expectEnabled(true);
    Find<QCheckBox>("useSpiffs")->click();
    expectEnabled(false);
    Find<QCheckBox>("useSpiffs")->click();
    expectEnabled(true);
}

TEST_F(ConfigDialogTest, ProgramDropsTakeTheFirstExistingFile) {
    for (const char* edit : {"espTool", "espOta"}) {
        SCOPED_TRACE(edit);
        const QString first = MakeFile(QStringLiteral("first.exe"));
        const QString second = MakeFile(QStringLiteral("second.txt"));
        Drop(edit, {first, second});
        EXPECT_EQ(Text(edit), QDir::toNativeSeparators(first));
        EXPECT_EQ(boxes_.beeps, 0);
        EXPECT_TRUE(boxes_.shown.empty());
    }
}

TEST_F(ConfigDialogTest, ProgramDropOfAMissingFileOrAFolderBeeps) {
    for (const char* edit : {"espTool", "espOta"}) {
        SCOPED_TRACE(edit);
        boxes_.beeps = 0;
        Find<QLineEdit>(edit)->setText(QStringLiteral("kept"));
        Drop(edit, {dir_.filePath(QStringLiteral("missing.exe")), MakeFile("present.exe")});
        Drop(edit, {dir_.path()});
        EXPECT_EQ(Text(edit), "kept");
        EXPECT_EQ(boxes_.beeps, 2);
    }
}

TEST_F(ConfigDialogTest, PartitionTableDropSetsThePathAndReadsTheOffset) {
    dialog_.Load(SampleValues());
    const QString table = MakeFile(QStringLiteral("PARTS.CSV"), kSpiffsTable);
    Drop("partitionFile", {table, MakeFile(QStringLiteral("other.csv"))});
    EXPECT_EQ(Text("partitionFile"), QDir::toNativeSeparators(table));
    EXPECT_EQ(Offset(), 0x290000u);
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(ConfigDialogTest, PartitionTableWithoutSpiffsKeepsTheOffset) {
    dialog_.Load(SampleValues());
    const QString table =
        MakeFile(QStringLiteral("nospiffs.csv"), "nvs, data, nvs, 0x9000, 0x5000\n");
    Drop("partitionFile", {table});
    EXPECT_EQ(Text("partitionFile"), QDir::toNativeSeparators(table));
    EXPECT_EQ(Offset(), 0x8000u);
}

TEST_F(ConfigDialogTest, PartitionTableAboveTheSizeCapShowsTheMessageAndKeepsTheOffset) {
    dialog_.Load(SampleValues());
    const QString table = MakeFile(QStringLiteral("huge.csv"), kSpiffsTable);
    ASSERT_TRUE(QFile::resize(table, kMaxReadFileBytes + 1));
    Drop("partitionFile", {table});
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, FileTooLargeText(table));
    EXPECT_TRUE(boxes_.shown[0].text.startsWith("ファイルが大きすぎるため"));
    EXPECT_EQ(Offset(), 0x8000u);
    EXPECT_EQ(QFileInfo(table).size(), kMaxReadFileBytes + 1);
}

TEST_F(ConfigDialogTest, PartitionTableDropOfAnotherKindShowsTheMessage) {
    dialog_.Load(SampleValues());
    Drop("partitionFile", {MakeFile(QStringLiteral("table.txt"), kSpiffsTable)});
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, kWrongKind);
    EXPECT_EQ(boxes_.shown[0].icon, MessageBoxes::Icon::Error);
    EXPECT_EQ(boxes_.shown[0].buttons, MessageBoxes::Buttons::Ok);
    EXPECT_EQ(dialog_.Values(), SampleValues());
    EXPECT_EQ(boxes_.beeps, 0);
}

TEST_F(ConfigDialogTest, PartitionTableDropOfAMissingFileBeeps) {
    dialog_.Load(SampleValues());
    Drop("partitionFile", {dir_.filePath(QStringLiteral("missing.csv"))});
    EXPECT_EQ(boxes_.beeps, 1);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ(dialog_.Values(), SampleValues());
}

TEST_F(ConfigDialogTest, ProgramBrowseButtonsStartInTheEditsFolder) {
    dialog_.Load(SampleValues());
    Browse("espToolBrowse", QStringLiteral("/new/esptool.exe"));
    Browse("espOtaBrowse", QStringLiteral("/new/espota.exe"));
    ASSERT_EQ(requests_.size(), 2u);
    EXPECT_EQ(requests_[0].filter, QStringLiteral("esptool実行ファイル (*.exe)"));
    EXPECT_EQ(requests_[0].initialFolder, "/opt/esp");
    EXPECT_EQ(requests_[0].parent, &dialog_);
    EXPECT_EQ(requests_[1].filter, QStringLiteral("espota実行ファイル (*.exe)"));
    EXPECT_EQ(requests_[1].initialFolder, "/opt/ota");
    EXPECT_EQ(Text("espTool"), QDir::toNativeSeparators("/new/esptool.exe"));
    EXPECT_EQ(Text("espOta"), QDir::toNativeSeparators("/new/espota.exe"));
}

TEST_F(ConfigDialogTest, CancelledBrowsingChangesNothing) {
    dialog_.Load(SampleValues());
    for (const char* button : {"espToolBrowse", "espOtaBrowse", "partitionBrowse"}) {
        Browse(button, QString());
    }
    EXPECT_EQ(requests_.size(), 3u);
    EXPECT_EQ(dialog_.Values(), SampleValues());
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(ConfigDialogTest, PartitionBrowseReadsTheChosenTable) {
    dialog_.Load(SampleValues());
    const QString table = MakeFile(QStringLiteral("chosen.csv"), kSpiffsTable);
    Browse("partitionBrowse", table);
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].filter, QStringLiteral("Partition Tablesファイル (*.csv)"));
    EXPECT_EQ(requests_[0].initialFolder, "/opt/esp");
    EXPECT_EQ(Text("partitionFile"), QDir::toNativeSeparators(table));
    EXPECT_EQ(Offset(), 0x290000u);
}

TEST_F(ConfigDialogTest, PartitionBrowseWithAnEmptyPathKeepsTheLastFolder) {
    ConfigDialogValues values = SampleValues();
    values.partitionTables.clear();
    dialog_.Load(values);
    Browse("espOtaBrowse", QString());
    Browse("partitionBrowse", QString());
    ASSERT_EQ(requests_.size(), 2u);
    EXPECT_EQ(requests_[1].initialFolder, "/opt/ota");
}

TEST_F(ConfigDialogTest, UnreadableChosenTableIsReportedAndKeepsTheOffset) {
    dialog_.Load(SampleValues());
    const QString missing = dir_.filePath(QStringLiteral("gone.csv"));
    Browse("partitionBrowse", missing);
    EXPECT_EQ(Text("partitionFile"), QDir::toNativeSeparators(missing));
    EXPECT_EQ(Offset(), 0x8000u);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_TRUE(boxes_.shown[0].text.contains(QDir::toNativeSeparators(missing)));
}

struct CredentialCase {
    const char* name;
    int ssidBytes;
    int passwordBytes;
    bool accepted;
};

TEST_F(ConfigDialogTest, OkRefusesCredentialsTheFrameCannotHold) {
    const CredentialCase cases[] = {
        {"both at the limit", 247, 247, true},
        {"SSID too long", 248, 8, false},
        {"password too long", 8, 248, false},
    };
    for (const CredentialCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.shown.clear();
        ConfigDialogValues values = SampleValues();
        values.ssid = QString(c.ssidBytes, u's');
        values.password = QString(c.passwordBytes, u'p');
        dialog_.Load(values);
        dialog_.setResult(QDialog::Rejected);
        dialog_.show();
        Find<QPushButton>("okButton")->click();
        EXPECT_EQ(dialog_.isVisible(), !c.accepted);
        EXPECT_EQ(dialog_.result(), c.accepted ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(boxes_.shown.size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            EXPECT_TRUE(boxes_.shown[0].text.contains("247"));
            EXPECT_EQ(Find<QTabWidget>("pages")->currentWidget()->objectName(), "otaPage");
        }
        dialog_.hide();
    }
}

struct UploaderPathCase {
    const char* name;
    // The typed path; "$DIR" stands for a folder holding an executable
    // espota.exe and a text file.
    QString typed;
    bool accepted;
};

class ConfigDialogUploaderPath : public ConfigDialogTest,
                                 public ::testing::WithParamInterface<UploaderPathCase> {};

// The hidden dialog stores App_ESPOta only as the uploader selection would:
// an existing uploader, made absolute; the stored path untouched passes.
TEST_P(ConfigDialogUploaderPath, OkTakesOnlyAPathTheSelectionWouldTake) {
    QTemporaryDir dir;
    const QString espota = dir.filePath("espota.exe");
    QFile file(espota);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    dialog_.Load(SampleValues());  // its stored path does not exist
    QString typed = GetParam().typed;
    typed.replace("$DIR", dir.path());
    Find<QLineEdit>("espOta")->setText(typed);
    dialog_.setResult(QDialog::Rejected);
    dialog_.show();
    Find<QPushButton>("okButton")->click();
    EXPECT_EQ(dialog_.result(), GetParam().accepted ? QDialog::Accepted : QDialog::Rejected);
    if (GetParam().accepted) {
        EXPECT_TRUE(boxes_.shown.empty());
        if (typed != SampleValues().espOtaPath) {
            EXPECT_EQ(dialog_.Values().espOtaPath, QDir::toNativeSeparators(espota));
        }
    } else {
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_TRUE(boxes_.shown[0].text.contains("「espota.exe」を再選択してください"));
        EXPECT_EQ(Find<QTabWidget>("pages")->currentWidget()->objectName(), "otaPage");
    }
    dialog_.hide();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ConfigDialogUploaderPath,
    ::testing::Values(UploaderPathCase{"ExistingUploader", "$DIR/espota.exe", true},
                      UploaderPathCase{"StoredPathUnchanged", "/opt/ota/espota.exe", true},
                      UploaderPathCase{"Missing", "$DIR/none/espota.exe", false},
                      UploaderPathCase{"NotAnUploader", "$DIR/notes.txt", false},
                      UploaderPathCase{"LineBreak", "$DIR/espota.exe\nx", false},
                      UploaderPathCase{"Emptied", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigDialogTest, TypedSsidIsReadBack) {
    dialog_.Load(SampleValues());
    auto* ssid = Find<QComboBox>("ssid");
    ssid->lineEdit()->selectAll();
    QTest::keyClicks(ssid, QStringLiteral("New-AP"));
    QTest::keyClick(ssid, Qt::Key_Return);
    EXPECT_EQ(dialog_.Values().ssid, QStringLiteral("New-AP"));
    EXPECT_EQ(ssid->count(), 1);
}

}  // namespace
}  // namespace qvb
