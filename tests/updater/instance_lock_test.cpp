// A lock file that no updater holds does not refuse every start, and one that
// an updater may hold (on this PC or another) is never taken over; every
// refusal names the file and says when it may be deleted.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#ifndef Q_OS_WIN
#include <sys/file.h>
#endif

#include "updater/instance_lock.h"

namespace qvb {
namespace {

const QString kRefusalHead = QStringLiteral(
    "I/Fボード ファームウェアアップデートは既に起動しています。\n\n"
    "同時に起動できるのは1つだけです。起動中のものを終了してから、もう一度起動してください。");
const QString kWhenToDelete = QStringLiteral(
    "このフォルダーを使うアップデートツールがこのPCでもほかのPCでも起動していないときに限り、"
    "このファイルを削除してから起動してください。");

class InstanceLockFile : public ::testing::Test {
protected:
    QString IniPath() const { return dir.filePath("u.ini"); }
    QString LockPath() const { return dir.filePath("updater.lock"); }
    void WriteLock(const QByteArray& content) {
        QFile lock(LockPath());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(content);
    }
    QByteArray ReadLock() const {
        QFile lock(LockPath());
        return lock.open(QIODevice::ReadOnly) ? lock.readAll() : QByteArray();
    }
    // Whether the lock file now names this process, as a taken lock does.
    bool NamesThisProcess() const {
        return ReadLock().startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    }
    QTemporaryDir dir;
};

struct UnwrittenCase {
    const char* name;
    QByteArray content;
};

class UnwrittenLock : public InstanceLockFile,
                      public ::testing::WithParamInterface<UnwrittenCase> {};

// Left empty by a power cut right after it was made, or unreadable: nobody
// holds it, so it is taken over.
TEST_P(UnwrittenLock, NobodyHoldingItIsTakenOver) {
    WriteLock(GetParam().content);
    const InstanceLock lock(IniPath());
    EXPECT_FALSE(lock.HeldByAnother());
    EXPECT_TRUE(NamesThisProcess()) << ReadLock().toStdString();
    EXPECT_FALSE(QFile::exists(LockPath() + ".rmlock"));
}

INSTANTIATE_TEST_SUITE_P(Contents, UnwrittenLock,
                         ::testing::Values(UnwrittenCase{"Empty", ""},
                                           UnwrittenCase{"NoProcessNumber", "qvb\n\n"},
                                           UnwrittenCase{"Binary", QByteArray("\0\0\0\0", 4)}),
                         [](const auto& info) { return std::string(info.param.name); });

// An updater that has just made the file writes its content a moment later:
// the file is left to it.
TEST_F(InstanceLockFile, AnEmptyLockWrittenMeanwhileIsLeftToItsMaker) {
    WriteLock("");
    QByteArray written;
    {
        QLockFile mine(dir.filePath("model.lock"));
        ASSERT_TRUE(mine.tryLock(0));
        QFile model(dir.filePath("model.lock"));
        ASSERT_TRUE(model.open(QIODevice::ReadOnly));
        written = model.readAll();  // this process, running, on this PC
    }
    std::thread maker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        WriteLock(written);
    });
    const InstanceLock lock(IniPath());
    maker.join();
    EXPECT_TRUE(lock.HeldByAnother());
    EXPECT_EQ(ReadLock(), written);
}

// The empty file of an updater between making it and writing it, held by
// that process: it is not taken over however long it stays empty.
TEST_F(InstanceLockFile, AnEmptyLockAProcessHoldsIsNotTakenOver) {
    WriteLock("");
    QFile held(LockPath());
    ASSERT_TRUE(held.open(QIODevice::ReadWrite));
#ifndef Q_OS_WIN
    // As QLockFile holds its file on Unix; on Windows the open file itself
    // cannot be deleted.
    ASSERT_EQ(flock(held.handle(), LOCK_EX | LOCK_NB), 0);
#endif
    const InstanceLock lock(IniPath());
    EXPECT_TRUE(lock.HeldByAnother());
    EXPECT_TRUE(QFile::exists(LockPath()));
    EXPECT_EQ(ReadLock(), QByteArray());
    const QString text = lock.RefusalText();
    EXPECT_TRUE(text.startsWith(kRefusalHead + "\n\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("ロックファイル: " + QDir::toNativeSeparators(LockPath()) + "\n"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(kWhenToDelete)) << text.toStdString();
}

// The folder may be shared by two PCs: whether the other PC's updater still
// runs cannot be seen from here, so its lock stays and the refusal names it.
TEST_F(InstanceLockFile, ALockOfAnotherPcIsNeverTakenOver) {
    const QByteArray content = "4242\nqvb-updater\nqvb-other-pc\n0123456789abcdef\nboot\n";
    WriteLock(content);
    const InstanceLock lock(IniPath());
    EXPECT_TRUE(lock.HeldByAnother());
    EXPECT_EQ(ReadLock(), content);
    const QString text = lock.RefusalText();
    EXPECT_TRUE(text.startsWith(kRefusalHead + "\n\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("ロックファイル: " + QDir::toNativeSeparators(LockPath()) +
                              "（PC「qvb-other-pc」のプロセスID 4242）\n"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(kWhenToDelete)) << text.toStdString();
}

TEST_F(InstanceLockFile, ARunningUpdaterOfThisPcIsNamedByItsProcess) {
    const InstanceLock first(IniPath());
    ASSERT_FALSE(first.HeldByAnother());
    const InstanceLock second(IniPath());
    ASSERT_TRUE(second.HeldByAnother());
    EXPECT_TRUE(second.RefusalText().contains(
        QStringLiteral("（このPCのプロセスID %1）").arg(QCoreApplication::applicationPid())))
        << second.RefusalText().toStdString();
}

}  // namespace
}  // namespace qvb
