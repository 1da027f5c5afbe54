/*
 * Checks the window in which the user picks a serial port, its speed and its parity. Ports go from
 * the fake source into the list, either through a ComPortList handed to AddPortEntries() or
 * through RefillPortList(), which reads the source again. The tests change the source's ports and
 * then check which entry is highlighted, which port is shown above the list and whether Open is
 * offered. Speed and parity are set and read as stored codes, which for speed differ from the
 * position of the button.
 */
#include "ports/com_port_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "ports/com_port_list.h"
#include "tests/ports/fake_port_source.h"
#include "tests/support/row_name.h"
#include "widgets/radio_group.h"

namespace qvb {
namespace {

// The radio buttons of a group in item order.
QRadioButton* Item(RadioGroup* group, int index) {
    // Relies on findChildren() giving the buttons in the order the group created them. The index
    // must be within the group, as at() does not accept any other.
    return group->findChildren<QRadioButton*>().at(index);
}

class ComPortWindowTest : public ::testing::Test {
protected:
    // The ports are listed out of order, so that sorting shows. This body runs after dialog_ was
    // built, so the window starts from an empty source and its list stays empty until a test fills
    // it.
    ComPortWindowTest() {
        source_.ports = {{"COM10", "Prolific USB-to-Serial"},
                         {"COM3", "USB Serial Device"},
                         {"COM1", "通信ポート"}};
    }

    // As the start-up connection fills it.
    void Fill() {
        ComPortList ports(source_);
        ports.EnumPorts();
        dialog_.AddPortEntries(ports);
    }

    QStringList Entries() const {
        QStringList texts;
        for (int i = 0; i < dialog_.EntryCount(); ++i) {
            texts << dialog_.EntryText(i);
        }
        return texts;
    }

    void ClickEntry(int row) {
        QListWidget* list = dialog_.portList;
        // The rectangle is in viewport coordinates, so the click has to go to the viewport and not
        // to the list itself. The tests show the window before clicking.
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Must stay above dialog_: members are built in order of declaration and destroyed in reverse,
    // so the source exists before the window that is given it and outlives it.
    fakes::FakePortSource source_;
    ComPortWindow dialog_{nullptr, source_};
};

TEST_F(ComPortWindowTest, CarriesTheLayoutsControlsAndTexts) {
    EXPECT_EQ(dialog_.size(), QSize(479, 409));
    EXPECT_EQ(dialog_.openButton->text(), "Open");
    EXPECT_TRUE(dialog_.openButton->isDefault());
    EXPECT_EQ(dialog_.cancelButton->text(), "キャンセル");
    EXPECT_EQ(dialog_.portCaption->text(), "COM Port");
    EXPECT_EQ(dialog_.deviceManagerButton->text(), "ポートの確認...");
    EXPECT_EQ(dialog_.speedGroup->title(), "Speed");
    EXPECT_EQ(dialog_.parityGroup->title(), "Parity");
    EXPECT_EQ(dialog_.portList->selectionMode(), QAbstractItemView::SingleSelection);
    for (const char* name :
         {"openButton", "cancelButton", "panel", "portCaption", "shownPortLabel", "portList",
          "speedGroup", "parityGroup", "deviceManagerButton", "noVersionCheckBox", "usbModeBox"}) {
        EXPECT_NE(dialog_.findChild<QWidget*>(name), nullptr) << name;
    }
    // The position in this list is the parity code: 0 none, 1 odd, 2 even.
    const QStringList parity = {"なし", "奇数", "偶数"};
    for (int i = 0; i < parity.size(); ++i) {
        EXPECT_EQ(Item(dialog_.parityGroup, i)->text(), parity[i]);
    }
}

TEST_F(ComPortWindowTest, HiddenBoxesStayHiddenAndUnchecked) {
    // Shown first, because children of a window that is not shown are never visible and the check
    // would prove nothing.
    dialog_.show();
    EXPECT_FALSE(dialog_.noVersionCheckBox->isVisible());
    EXPECT_FALSE(dialog_.usbModeBox->isVisible());
    EXPECT_FALSE(dialog_.noVersionCheckBox->isChecked());
    EXPECT_FALSE(dialog_.usbModeBox->isChecked());
}

TEST_F(ComPortWindowTest, DeviceManagerButtonOnlyWhereThereIsOne) {
    dialog_.show();
#ifdef Q_OS_WIN
    EXPECT_TRUE(dialog_.deviceManagerButton->isVisible());
#else
    EXPECT_FALSE(dialog_.deviceManagerButton->isVisible());
#endif
}

// A stored code is not a button position: code 0 is 19.2kbps, the second button, and code 1 is
// 9600bps, the first.
struct SpeedCase {
    int storedCode;
    const char* shown;
};

void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << "code_" << c.storedCode;
}

class SpeedPreselectTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedPreselectTest, ShowsTheItemOfTheStoredCode) {
    fakes::FakePortSource source;
    ComPortWindow dialog(nullptr, source);
    dialog.SetSpeedCode(GetParam().storedCode);
    const int item = dialog.speedGroup->ItemIndex();
    // Stops before Item() is called with -1, the index for no selection.
    ASSERT_GE(item, 0);
    EXPECT_EQ(Item(dialog.speedGroup, item)->text(), GetParam().shown);
}

// Codes outside 0 to 6, here 9 and -1, show the same speed as code 0.
INSTANTIATE_TEST_SUITE_P(Codes, SpeedPreselectTest,
                         ::testing::Values(SpeedCase{0, "19.2kbps"}, SpeedCase{1, "9600bps"},
                                           SpeedCase{2, "38.4kbps"}, SpeedCase{3, "57.6kbps"},
                                           SpeedCase{4, "115.2kbps"}, SpeedCase{5, "230.4kbps"},
                                           SpeedCase{6, "460.8kbps"}, SpeedCase{9, "19.2kbps"},
                                           SpeedCase{-1, "19.2kbps"}),
                         qvb::test::PrintedRowName());

TEST_F(ComPortWindowTest, ClickingASpeedGivesItsCode) {
    dialog_.show();
    // An unknown code selects 19.2kbps, so the first click below really changes the selection. The
    // first two buttons give swapped codes, 1 and 0; the fifth gives its own index, 4.
    dialog_.SetSpeedCode(9);
    QTest::mouseClick(Item(dialog_.speedGroup, 0), Qt::LeftButton);
    EXPECT_EQ(dialog_.SpeedCode(), 1);  // 9600bps
    QTest::mouseClick(Item(dialog_.speedGroup, 1), Qt::LeftButton);
    EXPECT_EQ(dialog_.SpeedCode(), 0);  // 19.2kbps
    QTest::mouseClick(Item(dialog_.speedGroup, 4), Qt::LeftButton);
    EXPECT_EQ(dialog_.SpeedCode(), 4);  // 115.2kbps
}

TEST_F(ComPortWindowTest, StoredParityIsShownAndReadBack) {
    dialog_.SetParityCode(2);
    EXPECT_TRUE(Item(dialog_.parityGroup, 2)->isChecked());
    EXPECT_EQ(dialog_.ParityCode(), 2);
    // An unknown parity code leaves the present choice alone, here 2, whereas an unknown speed
    // code falls back to 19.2kbps.
    dialog_.SetParityCode(7);
    EXPECT_TRUE(Item(dialog_.parityGroup, 2)->isChecked());
    dialog_.SetParityCode(1);
    EXPECT_EQ(dialog_.ParityCode(), 1);
}

TEST_F(ComPortWindowTest, ListsEntriesInPortOrder) {
    Fill();
    EXPECT_EQ(Entries(), QStringList({"COM1(通信ポート)", "COM3(USB Serial Device)",
                                      "COM10(Prolific USB-to-Serial)"}));
    // Filling the list chooses nothing; -1 stands for no choice.
    EXPECT_EQ(dialog_.ChosenEntry(), -1);
}

TEST_F(ComPortWindowTest, ChoosingAnEntryShowsItAboveTheList) {
    Fill();
    // Choosing from code and clicking with the mouse, further down, must both update the text
    // above the list.
    dialog_.ChooseEntry(1);
    EXPECT_EQ(dialog_.ChosenEntry(), 1);
    EXPECT_EQ(dialog_.ShownPort(), "COM3(USB Serial Device)");

    dialog_.show();
    ClickEntry(2);
    EXPECT_EQ(dialog_.ChosenEntry(), 2);
    EXPECT_EQ(dialog_.shownPortLabel->text(), "COM10(Prolific USB-to-Serial)");
}

// "Open" takes the highlighted entry: after a device change it must still be
// the port shown above the list, not whatever now stands first.
TEST_F(ComPortWindowTest, RefillChoosesAgainThePortShownAndOpenTakesIt) {
    Fill();
    dialog_.ChooseEntry(1);  // COM3
    // COM2 sorts in before COM3 and pushes it from row 1 to row 2. Keeping the row number instead
    // of the port would now choose COM2.
    source_.ports.push_back({"COM2", "USB Serial Device"});
    dialog_.RefillPortList();
    EXPECT_EQ(Entries(), QStringList({"COM1(通信ポート)", "COM2(USB Serial Device)",
                                      "COM3(USB Serial Device)", "COM10(Prolific USB-to-Serial)"}));
    // Checks the highlight in the list itself, since Open goes by the highlighted entry and not by
    // the text above it.
    ASSERT_EQ(dialog_.portList->selectedItems().size(), 1);
    EXPECT_EQ(dialog_.portList->selectedItems().first()->text(), "COM3(USB Serial Device)");
    EXPECT_EQ(dialog_.ShownPort(), "COM3(USB Serial Device)");
    // exec() blocks, so the click is queued beforehand and runs in the dialog's own event loop.
    QTimer::singleShot(0, &dialog_, [this] { dialog_.openButton->click(); });
    ASSERT_EQ(dialog_.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog_.EntryText(dialog_.ChosenEntry()), "COM3(USB Serial Device)");
}

TEST_F(ComPortWindowTest, RefillWithoutTheShownPortChoosesAndShowsTheFirst) {
    Fill();
    dialog_.ChooseEntry(1);
    // The chosen adapter is unplugged and another one plugged in.
    source_.ports = {{"COM12", "USB Serial Device"}, {"COM4", "FTDI"}};
    // COM3 is gone, so the first entry in sorted order is chosen: COM4, although the source lists
    // COM12 first.
    dialog_.RefillPortList();
    EXPECT_EQ(Entries(), QStringList({"COM4(FTDI)", "COM12(USB Serial Device)"}));
    EXPECT_EQ(dialog_.ChosenEntry(), 0);
    EXPECT_EQ(dialog_.ShownPort(), "COM4(FTDI)");
    // With no port left, the choice and the shown text must both be cleared, so that no unplugged
    // port stays on display.
    source_.ports.clear();
    dialog_.RefillPortList();
    EXPECT_EQ(dialog_.ChosenEntry(), -1);
    EXPECT_TRUE(dialog_.ShownPort().isEmpty());
}

TEST_F(ComPortWindowTest, OpenIsOfferedOnlyWhileAPortIsListed) {
    // The window was built while the source was still empty, so Open starts out disabled.
    EXPECT_FALSE(dialog_.openButton->isEnabled());
    Fill();
    EXPECT_TRUE(dialog_.openButton->isEnabled());
    source_.ports.clear();
    dialog_.RefillPortList();
    EXPECT_FALSE(dialog_.openButton->isEnabled());
}

#ifndef Q_OS_WIN
// RefillPortList() is not called here: the open window has to notice the new port by itself.
TEST_F(ComPortWindowTest, FollowsDeviceChangesWhileOpen) {
    Fill();
    dialog_.ChooseEntry(0);
    dialog_.show();
    source_.ports.push_back({"COM2", "USB Serial Device"});
    // Runs the event loop until the fourth entry appears, for at most 3 seconds. COM2 then stands
    // at row 1 and the chosen COM1 keeps row 0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog_.EntryCount() == 4; }, 3000));
    EXPECT_EQ(dialog_.EntryText(1), "COM2(USB Serial Device)");
    EXPECT_EQ(dialog_.ChosenEntry(), 0);
    EXPECT_EQ(dialog_.ShownPort(), "COM1(通信ポート)");
}
#endif

// One way to end the window, and the value exec() must return for it.
struct CloseCase {
    const char* how;
    std::function<void(ComPortWindow&)> act;
    int result;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.how;
}

class ComPortWindowCloseTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ComPortWindowCloseTest, OnlyOpenAccepts) {
    fakes::FakePortSource source;
    source.ports = {{"COM3", "USB Serial Device"}};
    ComPortWindow dialog(nullptr, source);
    // Open is disabled while no port is listed. Without this call the Open row's click would do
    // nothing and exec() would not return.
    dialog.RefillPortList();
    QTimer::singleShot(0, &dialog, [&] { GetParam().act(dialog); });
    EXPECT_EQ(dialog.exec(), GetParam().result) << GetParam().how;
}

// Return accepts because Open is the default button; Cancel, Esc and the close box all reject.
INSTANTIATE_TEST_SUITE_P(
    Ways, ComPortWindowCloseTest,
    ::testing::Values(
        CloseCase{"Open", [](ComPortWindow& d) { d.openButton->click(); }, QDialog::Accepted},
        CloseCase{"Return", [](ComPortWindow& d) { QTest::keyClick(&d, Qt::Key_Return); },
                  QDialog::Accepted},
        CloseCase{"Cancel", [](ComPortWindow& d) { d.cancelButton->click(); }, QDialog::Rejected},
        CloseCase{"Esc", [](ComPortWindow& d) { QTest::keyClick(&d, Qt::Key_Escape); },
                  QDialog::Rejected},
        CloseCase{"close_box", [](ComPortWindow& d) { d.close(); }, QDialog::Rejected}),
    qvb::test::PrintedRowName());

}  // namespace
}  // namespace qvb
