// How history.csv is opened: whatever occupies its path, the history window
// opens (with a message instead of rows) and an append never goes through a
// link.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "ota/write_history.h"
#include "ota/write_history_dialog.h"

namespace qvb {
namespace {

struct OccupiedCase {
    const char* name;
    // Puts something at the path; false when this system cannot make it.
    std::function<bool(const QString& path)> occupy;
};

class HistoryPathOccupied : public ::testing::TestWithParam<OccupiedCase> {
protected:
    QTemporaryDir dir;
    QString path = WriteHistoryPath(dir.path());
};

TEST_P(HistoryPathOccupied, TheWindowOpensWithAMessageInsteadOfRows) {
    if (!GetParam().occupy(path)) {
        GTEST_SKIP() << "cannot make that here";
    }
    QString problem;
    EXPECT_TRUE(ReadWriteHistory(path, &problem).isEmpty());
    EXPECT_TRUE(problem.contains(QDir::toNativeSeparators(path))) << problem.toStdString();
    WriteHistoryDialog dialog(nullptr, path);
    EXPECT_EQ(dialog.table->rowCount(), 0);
    EXPECT_EQ(dialog.emptyNote->text(), problem);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, HistoryPathOccupied,
    ::testing::Values(
        // Endless: a reader without a cap runs out of memory.
        OccupiedCase{"LinkToDevZero",
                     [](const QString& p) {
                         return QFileInfo::exists("/dev/zero") && QFile::link("/dev/zero", p);
                     }},
        // Blocks the opener until a writer comes.
        OccupiedCase{"Fifo",
                     [](const QString& p) { return QProcess::execute("mkfifo", {p}) == 0; }},
        OccupiedCase{"Folder", [](const QString& p) { return QDir().mkpath(p); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteHistoryAccess, AnAppendRefusesALinkAndLeavesItsTargetAlone) {
    QTemporaryDir dir;
    const QString victim = dir.filePath("victim.txt");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const QString path = WriteHistoryPath(dir.path());
    if (!QFile::link(victim, path) || !QFileInfo(path).isSymLink()) {
        GTEST_SKIP() << "no symbolic links here";
    }
    EXPECT_FALSE(AppendWriteHistory(path, WriteHistoryRecord{}));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep me");
}

}  // namespace
}  // namespace qvb
