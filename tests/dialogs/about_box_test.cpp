#include "dialogs/about_box.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace qvb {
namespace {

QString IndexText(int index) {
    return QStringLiteral("text%1").arg(index);
}

QLabel* Label(const QWidget& box, const char* name) {
    return box.findChild<QLabel*>(QString::fromLatin1(name));
}

TEST(AboutBox, LabelsShowTheirVersionTexts) {
    AboutBox box(nullptr, &IndexText);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("バージョン情報"));
    EXPECT_EQ(Label(box, "productName")->text(), "text7");
    EXPECT_EQ(Label(box, "version")->text(), "     Version text2");
    EXPECT_EQ(Label(box, "copyright")->text(), "text4");
    EXPECT_EQ(Label(box, "comments")->text(), "text1");
}

TEST(AboutBox, WithoutVersionTextsOnlyTheVersionPrefixShows) {
    AboutBox box(nullptr, [](int) { return QString(); });
    EXPECT_EQ(Label(box, "productName")->text(), "");
    EXPECT_EQ(Label(box, "version")->text(), "     Version ");
    EXPECT_EQ(Label(box, "copyright")->text(), "");
    EXPECT_EQ(Label(box, "comments")->text(), "");
}

TEST(AboutBox, FirmwareLineShowsVersionHashAndTheTestImageMark) {
    const QString hash = QString(64, QLatin1Char('a'));
    AboutBox test(nullptr, &IndexText,
                  FirmwareInfo{"1050QVB00", kTestImageProjectName, hash, true});
    EXPECT_EQ(Label(test, "firmware")->text(),
              "Firmware 1050QVB00\n［試験用ファームウェア］\nSHA-256\n" + hash.left(32) + "\n" +
                  hash.mid(32));
    EXPECT_EQ(Label(test, "firmware")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    AboutBox real(nullptr, &IndexText, FirmwareInfo{"1050QVB00", "pl7_board", hash, false});
    EXPECT_FALSE(Label(real, "firmware")->text().contains("試験用"));
    EXPECT_TRUE(Label(real, "firmware")->text().contains(hash.left(32)));
}

// The box has a fixed size: a line wider than its label is cut off.
TEST(AboutBox, EveryLineOfTheFirmwareTextFitsTheBox) {
    const QString hash = QString(64, QLatin1Char('b'));
    AboutBox box(nullptr, &IndexText, FirmwareInfo{"1050QVB00", kTestImageProjectName, hash, true});
    box.show();
    const QLabel* label = Label(box, "firmware");
    if (QFontInfo(label->font()).family().isEmpty()) {
        GTEST_SKIP() << "no font is installed where the test runs (Wine's prefix here): every "
                        "glyph is measured an em wide";
    }
    for (const QString& line : label->text().split('\n')) {
        EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width())
            << line.toStdString();
    }
}

// The product's name beside the icon and the firmware text under it are shown
// whole, however tall the face's lines: the box grows below its described
// height where they need it.
TEST(AboutBox, TheProductNameAndTheFirmwareTextShowWhole) {
    AboutBox box(
        nullptr,
        [](int index) {
            return index == 7 ? QStringLiteral("I/Fボード ファームウェアアップデートツール")
                              : QStringLiteral("text%1").arg(index);
        },
        FirmwareInfo{"1050QVB00", kTestImageProjectName, QString(64, QLatin1Char('c')), true});
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QLabel* name = Label(box, "productName");
    EXPECT_GE(name->width(), name->minimumSizeHint().width());
    EXPECT_GE(name->height(), name->heightForWidth(name->width()));
    const QRect inPanel(name->mapTo(name->parentWidget(), QPoint(0, 0)), name->size());
    EXPECT_TRUE(name->parentWidget()->rect().contains(inPanel));
    const QLabel* firmware = Label(box, "firmware");
    EXPECT_FALSE(inPanel.intersects(firmware->geometry()));
    EXPECT_TRUE(name->parentWidget()->rect().contains(firmware->geometry()));
    EXPECT_GE(firmware->height(), firmware->sizeHint().height());
}

TEST(AboutBox, LayoutKeepsItsNamesSizesAndColours) {
    AboutBox box;
    EXPECT_EQ(box.width(), 298);
    EXPECT_GE(box.height(), 280);
    EXPECT_NE(box.findChild<QWidget*>("panel"), nullptr);
    EXPECT_EQ(Label(box, "programIcon")->size(), QSize(69, 72));
    auto* ok = box.findChild<QPushButton*>("okButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    for (const char* name : {"productName", "version", "copyright"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Label(box, name)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        EXPECT_EQ(Label(box, name)->font().pixelSize(), 12);
    }
    EXPECT_EQ(Label(box, "comments")->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_TRUE(Label(box, "comments")->alignment() & Qt::AlignHCenter);
}

TEST(AboutBox, ShowsTheProgramIconOnceTheApplicationHasOne) {
    AboutBox box;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(pixmap));
    box.show();
    QApplication::setWindowIcon(QIcon());
    EXPECT_FALSE(Label(box, "programIcon")->pixmap().isNull());
}

class AboutBoxSwitch : public ::testing::Test {
protected:
    AboutBoxSwitch() {
        box_.SetDiagnosticSwitch([this] { ++switched_; });
        box_.show();
    }

    void Click(Qt::KeyboardModifiers modifiers, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(Label(box_, "programIcon"), button, modifiers);
    }
    void CtrlClick() { Click(Qt::ControlModifier); }
    void PlainClick() { Click(Qt::NoModifier); }
    void CloseWithOk() {
        QTest::mouseClick(box_.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    }

    AboutBox box_;
    int switched_ = 0;
};

TEST_F(AboutBoxSwitch, CountsCtrlClicksAcrossClosingAndReopening) {
    CtrlClick();
    CtrlClick();
    CloseWithOk();
    EXPECT_FALSE(box_.isVisible());
    EXPECT_EQ(box_.result(), QDialog::Accepted);
    box_.show();
    EXPECT_EQ(switched_, 0);
    CtrlClick();
    EXPECT_EQ(switched_, 1);
}

TEST_F(AboutBoxSwitch, ClicksWithoutCtrlDoNotCount) {
    PlainClick();
    PlainClick();
    PlainClick();
    Click(Qt::ShiftModifier | Qt::AltModifier);
    Click(Qt::ControlModifier, Qt::RightButton);
    EXPECT_EQ(switched_, 0);
    CtrlClick();
    CtrlClick();
    EXPECT_EQ(switched_, 0);
    CtrlClick();
    EXPECT_EQ(switched_, 1);
}

TEST_F(AboutBoxSwitch, OnceArmedEveryClickSwitchesAgain) {
    for (int i = 0; i < 3; ++i) {
        CtrlClick();
    }
    PlainClick();
    Click(Qt::ControlModifier | Qt::ShiftModifier);
    Click(Qt::ControlModifier, Qt::RightButton);
    EXPECT_EQ(switched_, 3);
}

}  // namespace
}  // namespace qvb
