#include "core/session_log.h"

#include <QDir>
#include <QRegularExpression>

#include "core/private_files.h"

namespace qvb {

namespace {
// Only the files named by SessionLogName (with the suffix of a second run in
// the same second) are ours to delete.
const QRegularExpression kSessionLogName(QStringLiteral("^\\d{8}-\\d{6}(-\\d+)?\\.log$"));
// Notepad on an older Windows reads a file without the mark as Shift-JIS and
// one with bare LF line ends as a single line.
const QByteArray kUtf8ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
}  // namespace

QString SessionLogName(const QDateTime& startedAt) {
    return startedAt.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".log");
}

void PruneSessionLogs(const QString& folder, int keep) {
    // The names sort as their times do.
    const QStringList logs = QDir(folder)
                                 .entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)
                                 .filter(kSessionLogName);
    for (qsizetype i = 0; i + keep < logs.size(); ++i) {
        QFile::remove(folder + QLatin1Char('/') + logs.at(i));
    }
}

SessionLog::SessionLog(const QString& settingsFolder, const QDateTime& startedAt) {
    const QString folder = settingsFolder + QStringLiteral("/logs");
    if (!MakePrivateFolder(folder)) {
        return;
    }
    // Two runs started in the same second each get a file of their own.
    const QString name = SessionLogName(startedAt);
    for (int n = 1; !file_.isOpen() && n < 100; ++n) {
        const QString unique = n == 1 ? name : name.chopped(4) + QStringLiteral("-%1.log").arg(n);
        file_.setFileName(folder + QLatin1Char('/') + unique);
        if (!OpenPrivateFile(file_, QIODevice::ReadWrite | QIODevice::NewOnly)) {
            if (!file_.exists()) {
                return;  // not writable at all
            }
        }
    }
    if (file_.isOpen()) {
        file_.write(kUtf8ByteOrderMark);
        file_.flush();
    }
    PruneSessionLogs(folder, kKeptSessionLogs);
}

void SessionLog::Append(const QString& line, const QTime& at) {
    if (!file_.isOpen()) {
        return;
    }
    file_.write((at.toString(QStringLiteral("HH:mm:ss.zzz ")) + line).toUtf8() + kLineEnd);
    file_.flush();
    if (file_.size() > kMaxSessionLogBytes) {
        DropOlderHalf();
    }
}

void SessionLog::DropOlderHalf() {
    if (!file_.seek(file_.size() - kMaxSessionLogBytes / 2)) {
        return;
    }
    QByteArray kept = file_.readAll();
    kept.remove(0, kept.indexOf('\n') + 1);  // from the first whole line on
    const QByteArray note =
        QStringLiteral("--- ログが上限の%1 MBを超えたため、古い行を削除しました ---")
            .arg(kMaxSessionLogBytes / (1024 * 1024))
            .toUtf8() +
        kLineEnd;
    file_.resize(0);
    file_.seek(0);
    file_.write(kUtf8ByteOrderMark + note + kept);
    file_.flush();
}

}  // namespace qvb
