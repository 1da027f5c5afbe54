#include "updater/instance_lock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

namespace qvb {

namespace {

// An updater that makes the lock file writes its content right after; a
// lock that stays unreadable and unchanged this long is not being made.
constexpr std::chrono::milliseconds kLockWriteWait{300};

QString LockPath(const QString& iniPath) {
    return QFileInfo(iniPath).absolutePath() + QStringLiteral("/updater.lock");
}

// The name QLockFile writes for this PC, read back from a lock of our own:
// on Windows it is not always QSysInfo::machineHostName() (under Wine the
// lock held "VM" where that said "vm"), and host names ignore case.
QString ThisPcLockName() {
    const QTemporaryDir folder;
    QLockFile probe(folder.filePath(QStringLiteral("probe.lock")));
    qint64 pid = 0;
    QString host;
    QString application;
    if (folder.isValid() && probe.tryLock(0) && probe.getLockInfo(&pid, &host, &application)) {
        return host;
    }
    return QSysInfo::machineHostName();
}

bool SameFileState(const QFileInfo& before, const QFileInfo& after) {
    return after.exists() && before.size() == after.size() &&
           before.lastModified() == after.lastModified();
}

}  // namespace

InstanceLock::InstanceLock(const QString& iniPath) : file_(LockPath(iniPath)) {
    // No age limit: a write may hold the lock for many minutes, and only a
    // holder that no longer runs makes the lock stale.
    file_.setStaleLockTime(0);
    if (file_.tryLock(0) || file_.error() != QLockFile::LockFailedError) {
        return;
    }
    if (TakeOverUnwrittenLock()) {
        return;
    }
    heldByAnother_ = true;
    holder_ = ReadHolder();
}

// Qt takes a lock over only by the process it names, so an empty lock file
// (made, then a power cut before its content reached the disk) would refuse
// every start. It is taken over when it stays as it is for kLockWriteWait
// (an updater making it would have written it by then) and no process holds
// it: removeStaleLockFile fails while a holder has it locked (Unix) or open
// (Windows). The ".rmlock" beside it, as Qt's own takeover uses, keeps two
// starting updaters from removing each other's new lock.
bool InstanceLock::TakeOverUnwrittenLock() {
    if (file_.getLockInfo(nullptr, nullptr, nullptr)) {
        return false;
    }
    QLockFile removal(file_.fileName() + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0)) {
        return false;
    }
    const QFileInfo before(file_.fileName());
    std::this_thread::sleep_for(kLockWriteWait);
    const QFileInfo after(file_.fileName());
    if (!after.exists()) {
        return file_.tryLock(0);  // its holder has ended meanwhile
    }
    if (file_.getLockInfo(nullptr, nullptr, nullptr) || !SameFileState(before, after)) {
        return false;
    }
    return file_.removeStaleLockFile() && file_.tryLock(0);
}

std::optional<InstanceLock::Holder> InstanceLock::ReadHolder() const {
    Holder holder;
    QString application;
    if (!file_.getLockInfo(&holder.pid, &holder.host, &application)) {
        return std::nullopt;
    }
    holder.thisPc =
        holder.host.isEmpty() || holder.host.compare(ThisPcLockName(), Qt::CaseInsensitive) == 0;
    return holder;
}

QString InstanceLock::RefusalText() const {
    QString held;
    if (holder_ && holder_->thisPc) {
        held = QStringLiteral("（このPCのプロセスID %1）").arg(holder_->pid);
    } else if (holder_) {
        held = QStringLiteral("（PC「%1」のプロセスID %2）").arg(holder_->host).arg(holder_->pid);
    }
    return QStringLiteral(
               "I/Fボード ファームウェアアップデートは既に起動しています。\n\n"
               "同時に起動できるのは1つだけです。起動中のものを終了してから、もう一度起動してくださ"
               "い。\n\n"
               "ロックファイル: %1%2\n"
               "このフォルダーを使うアップデートツールがこのPCでもほかのPCでも起動していないときに"
               "限り、このファイルを削除してから起動してください。")
        .arg(QDir::toNativeSeparators(file_.fileName()), held);
}

QString InstanceLock::RefusalCaption() {
    return QStringLiteral("二重起動");
}

}  // namespace qvb
