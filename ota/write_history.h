#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "ota/upload_diagnosis.h"
#include "ota/write_result.h"

namespace qvb {

// One write attempt that got past the user's confirmation.
struct WriteHistoryRecord {
    QDateTime startedAt;  // local time of the confirmation
    WriteResult result = WriteResult::Ok;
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
    QString causeText;    // and its line as the user saw it ("原因: " is left out in the file)
};

// The cause columns of a record. A write the network check stopped has no
// diagnosis of its own: its causes are the check's, under
// kNetworkCheckCauseName.
struct HistoryCause {
    QString name;
    QString text;
};
inline const QString kNetworkCheckCauseName = QStringLiteral("network-check");
HistoryCause HistoryCauseOf(const UploadDiagnosis& diagnosis, const QStringList& networkStopLines);

// "history.csv" in the settings folder.
QString WriteHistoryPath(const QString& settingsFolder);

// The local time as Excel on a Japanese Windows reads a date and time:
// 2026/12/17 14:25:30. Its offset from UTC has a column of its own:
// "UTC+09:00".
QString HistoryTime(const QDateTime& time);
QString UtcOffsetText(const QDateTime& time);

// A duration in seconds with one decimal: 12345 ms -> "12.3".
QString SecondsText(int64_t ms);

// The file's header line and one record, RFC 4180 quoted, without line end.
// A field a spreadsheet would take for a formula (= + - @, a tab) gets an
// apostrophe in front, so it shows as text; the history window shows it the
// same way. The target ID and the hash prefix are hex digits that Excel
// would turn into numbers ("0012" into 12, "1E05" into 1.00E+05): they are
// written as a formula giving the text, ="0012", which Excel shows as 0012
// in every language and ReadWriteHistory reads back as 0012.
QString WriteHistoryHeader();
// The columns' names, in the file's order: the header's fields.
QStringList WriteHistoryTitles();
QString WriteHistoryLine(const WriteHistoryRecord& record);

// Appends one record (a UTF-8 byte-order mark and the header first when the
// file is new) with CRLF line ends and flushes it, so a crash later loses
// nothing written before. False when it could not be written, and for a link
// at the path, which is never written through; the file then holds no part of
// the line.
bool AppendWriteHistory(const QString& path, const WriteHistoryRecord& record);

// The log lines for a record that could not be appended: what happened, what
// to do (Excel keeps an open CSV locked on Windows) and the line itself.
QStringList HistoryNotSavedLines(const QString& path, const WriteHistoryRecord& record);

// RFC 4180 records; a field may hold quotes, commas and line breaks. A
// byte-order mark at the start is not part of the first field.
QList<QStringList> ParseCsv(const QString& text);
// The same records one at a time, in the file's order, so that a reader
// keeps only those it needs; fields after the first maxFields of a record
// are left out.
void ForEachCsvRecord(QStringView text, qsizetype maxFields,
                      const std::function<void(QStringList&&)>& take);

// The value a cell of WriteHistoryLine holds: ="0012" gives 0012; any other
// cell is its own value.
QString HistoryCellValue(const QString& cell);

// What the history window shows of the file: the header row, then the
// newest records, newest first, each cell by HistoryCellValue and none past
// the file's columns; and how many older records the file holds beyond them.
struct RecentWriteHistory {
    QList<QStringList> rows;
    qsizetype olderRecords = 0;
};

// Reads the file keeping at most `newest` records, so that the cost follows
// what is shown, not the file's number of records. Empty when there is no
// file. Only a regular file within the read cap is read; anything else gives
// no rows and, in problem, what to tell the user.
RecentWriteHistory ReadRecentWriteHistory(const QString& path, qsizetype newest,
                                          QString* problem = nullptr);
// Every record of the file, as ReadRecentWriteHistory gives them.
QList<QStringList> ReadWriteHistory(const QString& path, QString* problem = nullptr);

}  // namespace qvb
