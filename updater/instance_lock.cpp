#include "updater/instance_lock.h"

#include <QFileInfo>

namespace qvb {

namespace {
QString LockPath(const QString& iniPath) {
    return QFileInfo(iniPath).absolutePath() + QStringLiteral("/updater.lock");
}
}  // namespace

InstanceLock::InstanceLock(const QString& iniPath) : file_(LockPath(iniPath)) {
    // No age limit: a write may hold the lock for many minutes, and only a
    // holder that no longer runs makes the lock stale.
    file_.setStaleLockTime(0);
    heldByAnother_ = !file_.tryLock(0) && file_.error() == QLockFile::LockFailedError;
}

QString InstanceLock::RefusalText() {
    return QStringLiteral(
        "I/Fボード ファームウェアアップデートは既に起動しています。\n\n"
        "同時に起動できるのは1つだけです。起動中のものを終了してから、もう一度起動してください。");
}

QString InstanceLock::RefusalCaption() {
    return QStringLiteral("二重起動");
}

}  // namespace qvb
