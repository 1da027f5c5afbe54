// The caption a real box gets: its own, or the one the platform gives a box
// without one.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "widgets/qt_message_boxes.h"

namespace qvb {
namespace {

QString CaptionShownFor(const QString& caption) {
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->windowTitle();
        box->accept();
    });
    QtMessageBoxes boxes;
    boxes.Error(QStringLiteral("text"), caption, MessageBoxes::Owner::None);
    return shown;
}

TEST(QtMessageBoxesTest, ABoxWithoutACaptionTakesThePlatformsDefault) {
    QGuiApplication::setApplicationDisplayName(QStringLiteral("updater"));
#ifdef Q_OS_WIN
    EXPECT_EQ(CaptionShownFor(QString()), "エラー");
#else
    EXPECT_EQ(CaptionShownFor(QString()), "updater");
#endif
    EXPECT_EQ(CaptionShownFor(QStringLiteral("例外エラー")), "例外エラー");
}

}  // namespace
}  // namespace qvb
