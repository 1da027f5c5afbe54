/*
 * Checks that the settings dialog's port passes values in and takes edits back only on OK. Each
 * test first queues a callback with WhenModal, then calls Run, which blocks while the dialog is
 * modal. The callback fires inside that wait, edits the fields and clicks a button found by its
 * object name. Queueing has to come first, or nothing would end the dialog.
 */
#include "dialogs/qt_config_dialog_port.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>

#include "dialogs/config_dialog.h"
#include "tests/support/fake_message_boxes.h"

namespace qvb {
namespace {

using test::FakeMessageBoxes;

// Edits the settings dialog once it is up modally, then presses button.
void WhenModal(const char* button, const std::function<void(ConfigDialog&)>& edit) {
    // A zero timer fires only once an event loop runs, here the modal one inside Run. The captures
    // are copies because WhenModal has returned by then.
    QTimer::singleShot(0, [button, edit] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<ConfigDialog*>(modal);
        if (dialog == nullptr && modal != nullptr) {
            modal->close();  // not the expected dialog: end it so the test cannot hang
        }
        // A failed ASSERT leaves only this callback, not the test that queued it.
        ASSERT_NE(dialog, nullptr);
        edit(*dialog);
        dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    });
}

ConfigDialogValues Loaded() {
    ConfigDialogValues v;
    v.espOtaPath = "/opt/espota";
    v.ssid = "QVB-LAN";
    v.password = "qvb-lan-pass";
    v.ipOctets = {192, 168, 0, 10};
    v.tcpPort = 9004;
    v.maskOctets = {255, 255, 255, 0};
    return v;
}

void TypeNewNetwork(ConfigDialog& dialog) {
    dialog.findChild<QComboBox*>("ssid")->setEditText("Other-LAN");
    dialog.findChild<QLineEdit*>("password")->setText("other-pass");
    dialog.findChild<QSpinBox*>("ipOctet4")->setValue(20);
}

TEST(QtConfigDialogPort, OkLoadsShowsOverTheMainWindowAndReadsBack) {
    FakeMessageBoxes boxes;
    QWidget mainWindow;
    QtConfigDialogPort port(boxes, &mainWindow);
    ConfigDialogValues values = Loaded();
    WhenModal("okButton", [&](ConfigDialog& dialog) {
        EXPECT_EQ(dialog.parentWidget(), &mainWindow);
        EXPECT_EQ(dialog.Values(), Loaded());
        TypeNewNetwork(dialog);
    });
    ASSERT_TRUE(port.Run(values));
    EXPECT_EQ(values.ssid, "Other-LAN");
    EXPECT_EQ(values.password, "other-pass");
    EXPECT_EQ(values.ipOctets, (std::array<uint8_t, 4>{192, 168, 0, 20}));
    EXPECT_EQ(values.espOtaPath, "/opt/espota");
    // One dialog per run, gone when the run ends.
    EXPECT_TRUE(mainWindow.findChildren<ConfigDialog*>().isEmpty());
}

TEST(QtConfigDialogPort, CancelLeavesTheValuesAsTheyWere) {
    FakeMessageBoxes boxes;
    QtConfigDialogPort port(boxes, nullptr);
    ConfigDialogValues values = Loaded();
    // The same edits as in the OK test, so unchanged values show that Cancel discards them.
    WhenModal("cancelButton", TypeNewNetwork);
    EXPECT_FALSE(port.Run(values));
    EXPECT_EQ(values, Loaded());
}

}  // namespace
}  // namespace qvb
