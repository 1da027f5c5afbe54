/*
 * Checks two test doubles directly: the wait dialog factory must gather its dialogs' calls in a
 * record of its own, and the write UI must answer from preset fields while keeping what it was
 * asked and shown.
 */
#include <gtest/gtest.h>

#include "tests/support/fake_wait_dialog.h"
#include "tests/support/fake_write_ui.h"

namespace qvb {
namespace {

// Flow tests read these records; they must keep what happened after the
// dialog itself is gone.
TEST(FakeWaitDialog, RecordOutlivesTheDialog) {
    fakes::FakeWaitDialogFactory factory;
    {
        // The inner scope destroys the dialog, so the checks after it read a record that ends in
        // "destroy" with alive back at 0.
        std::unique_ptr<WaitDialog> wait = factory.Create();
        wait->SetStepText(QStringLiteral("------- Check QVB ----------"));
        wait->Show();
        EXPECT_EQ(factory.record.alive, 1);
        wait->Close();
    }
    EXPECT_EQ(factory.record.alive, 0);
    EXPECT_EQ(factory.record.created, 1);
    EXPECT_EQ(factory.record.calls, QStringList({"create", "step ------- Check QVB ----------",
                                                 "show", "close", "destroy"}));
}

TEST(FakeWriteUi, AnswersFromTheScriptAndKeepsTheQuestions) {
    fakes::FakeWriteUi ui;
    ui.confirm = false;
    EXPECT_FALSE(ui.ConfirmAccessPoint(QStringLiteral("ESP1"), QStringLiteral("pw")));
    ui.ShowResult(WriteResult::Timeout);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].apName, "ESP1");
    EXPECT_EQ(ui.results, std::vector<WriteResult>{WriteResult::Timeout});
}

}  // namespace
}  // namespace qvb
