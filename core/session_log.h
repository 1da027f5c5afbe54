#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

namespace qvb {

// A file per run with every line the log pane showed, so support can read a
// technician's run after the window is gone: logs/YYYYMMDD-HHMMSS.log in the
// settings folder, the newest kKeptSessionLogs kept. UTF-8 with a byte-order
// mark and CRLF line ends, as Notepad opens them.
inline constexpr int kKeptSessionLogs = 50;
// A run that logs without end (a board flooding the link for hours) keeps
// its newest part: once a file passes this size its older half is cut away
// at a line start, and a line saying so opens what is left. Fifty files
// then take at most 200 MB.
inline constexpr qint64 kMaxSessionLogBytes = 4 * 1024 * 1024;

class SessionLog {
public:
    // Opens a new file for a run started at startedAt and removes the oldest
    // files beyond the kept number. A folder that cannot be written leaves
    // the log closed; the run goes on without it.
    SessionLog(const QString& settingsFolder, const QDateTime& startedAt);

    bool IsOpen() const { return file_.isOpen(); }
    QString Path() const { return file_.fileName(); }

    // One line, prefixed with the time of day, flushed at once so that a
    // crash keeps everything before it.
    void Append(const QString& line, const QTime& at = QTime::currentTime());

private:
    void DropOlderHalf();

    QFile file_;
};

// "20261216-194005.log"
QString SessionLogName(const QDateTime& startedAt);

// Deletes the oldest session logs in folder until `keep` are left.
void PruneSessionLogs(const QString& folder, int keep);

}  // namespace qvb
