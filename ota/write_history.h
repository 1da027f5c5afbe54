#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace qvb {

// One write attempt that got past the user's confirmation.
struct WriteHistoryRecord {
    QDateTime startedAt;  // local time of the confirmation
    int resultCode = 0;
    QString resultPage;  // the result dialog's text, on one line
    int64_t durationMs = 0;
    QString port;      // the link to the board, e.g. COM3 or /dev/ttyUSB0
    QString targetId;  // four hex digits, empty when never read
    QString modelName;
    QString romBefore;  // ROM version found at start
    QString romAfter;   // read back after the update, empty when not read
    QString imageVersion;
    QString imageSha256;  // full hex; the file keeps its first 12 digits
    QString cause;        // the diagnosis' cause name, empty for none
    QString causeText;    // and its line as the user saw it
};

// "history.csv" in the settings folder.
QString WriteHistoryPath(const QString& settingsFolder);

// ISO 8601 with the local offset: 2026-12-16T19:40:05+09:00.
QString IsoLocalTime(const QDateTime& time);

// The file's header line and one record, RFC 4180 quoted, without line end.
QString WriteHistoryHeader();
// The columns' names for people, in the file's order.
QStringList WriteHistoryTitles();
QString WriteHistoryLine(const WriteHistoryRecord& record);

// Appends one record (the header first when the file is new) and flushes it,
// so a crash later loses nothing written before. False when it could not be
// written, and for a link at the path, which is never written through; the
// file then holds no part of the line.
bool AppendWriteHistory(const QString& path, const WriteHistoryRecord& record);

// RFC 4180 records; a field may hold quotes, commas and line breaks.
QList<QStringList> ParseCsv(const QString& text);

// The file as rows: the header first, then the records newest first. Empty
// when there is no file. Only a regular file within the read cap is read;
// anything else gives no rows and, in problem, what to tell the user.
QList<QStringList> ReadWriteHistory(const QString& path, QString* problem = nullptr);

}  // namespace qvb
