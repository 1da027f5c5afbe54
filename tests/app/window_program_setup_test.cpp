// Qt's own texts in Japanese once the window program is set up; a missing
// translation leaves them English and the program goes on.
#include "app/window_program_setup.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

#include "resources/qt_translation.h"

namespace qvb {
namespace {

QStringList YesNoButtonTexts() {
    const QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("続行しますか。"),
                          QMessageBox::Yes | QMessageBox::No);
    return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text()};
}

QStringList LineEditMenuTexts() {
    QLineEdit edit;
    edit.setText(QStringLiteral("192.168.4.1"));
    // The caller owns the menu that createStandardContextMenu returns.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            // Qt may put the shortcut after a tab in the action's text: "Copy\tCtrl+C" is cut to
            // "Copy". The tests compare whole entries, so the rest would spoil a match.
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
        }
    }
    return texts;
}

// Each case starts from Qt's English texts and the platform's font.
class WindowProgramSetupTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Deleting a QTranslator also takes it out of the application. One left behind would make
        // the next case's check for English button texts fail.
        qDeleteAll(qApp->findChildren<QTranslator*>());
        QApplication::setFont(platformFont_);
    }

private:
    // Read when the fixture is built, before the test body can change the font.
    const QFont platformFont_ = QApplication::font();
};

TEST_F(WindowProgramSetupTest, QtsOwnTextsAreJapaneseAfterTheSetUp) {
    // Without English texts at the start, the Japanese ones below would not prove that the set-up
    // brought them.
    ASSERT_EQ(YesNoButtonTexts(), QStringList({"&Yes", "&No"}));
    SetUpWindowProgram(*qApp);
    EXPECT_EQ(YesNoButtonTexts(), QStringList({"はい(&Y)", "いいえ(&N)"}));
    const QStringList menu = LineEditMenuTexts();
    ASSERT_FALSE(menu.isEmpty());
    EXPECT_TRUE(menu.contains("すべてを選択")) << menu.join(" | ").toStdString();
    EXPECT_FALSE(menu.contains("Select All")) << menu.join(" | ").toStdString();
}

TEST_F(WindowProgramSetupTest, TheDefaultFontFallsBackToJapaneseFaces) {
    SetUpWindowProgram(*qApp);
    const QStringList families = QApplication::font().families();
    // Guards the subtraction below. With four families, mid(1) gives the last three; whatever
    // stands before them is the platform's matter and not checked.
    ASSERT_GE(families.size(), 3);
    EXPECT_EQ(families.mid(families.size() - 3),
              QStringList({"Yu Gothic UI", "Meiryo UI", "Noto Sans CJK JP"}));
}

TEST_F(WindowProgramSetupTest, AMissingTranslationLeavesQtsEnglishTextsAndGoesOn) {
    EXPECT_EQ(InstallQtTranslation(*qApp, QStringLiteral(":/translations/qtbase_xx.qm")),
              QtTranslation::Missing);
    // A failed load must not leave a translator object behind on the application.
    EXPECT_TRUE(qApp->findChildren<QTranslator*>().isEmpty());
    EXPECT_EQ(YesNoButtonTexts(), QStringList({"&Yes", "&No"}));
}

}  // namespace
}  // namespace qvb
