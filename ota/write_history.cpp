#include "ota/write_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQueue>

#include "ota/upload_diagnosis.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "core/capped_file.h"
#include "core/private_files.h"

namespace qvb {

namespace {

const QByteArray kUtf8ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
constexpr int kShaDigits = 12;
constexpr double kMsPerSecond = 1000.0;
const QString kDigitsCellStart = QStringLiteral("=\"");

// The file's columns in order, named for the spreadsheet that opens it; the
// history window shows the same names.
constexpr const char* kColumns[] = {
    "日時",
    "UTCとの時差",
    "結果コード",
    "結果",
    "所要時間（秒）",
    "ポート",
    "ターゲットID",
    "機種名",
    "書き込み前ROM",
    "書き込み後ROM",
    "ファームウェアバージョン",
    "SHA-256（先頭12桁）",
    "原因コード",
    "原因",
};

// A spreadsheet takes a cell starting with one of these for a formula; with
// an apostrophe in front it shows the cell as text.
bool LooksLikeAFormula(const QString& field) {
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    return !field.isEmpty() && kFormulaStarts.contains(field.front());
}

// A cell that shows as the text it holds.
QString TextCell(const QString& text) {
    return LooksLikeAFormula(text) ? QLatin1Char('\'') + text : text;
}

// A cell whose digits Excel must not read as a number: a formula that gives
// the text. Empty stays empty, so a value never read shows as no value.
QString DigitsCell(const QString& digits) {
    if (digits.isEmpty()) {
        return digits;
    }
    QString quoted = digits;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return kDigitsCellStart + quoted + QLatin1Char('"');
}

QString CsvField(const QString& field) {
    static const QString kSpecial = QStringLiteral(",\"\r\n");
    const bool quote =
        std::any_of(field.begin(), field.end(), [](QChar c) { return kSpecial.contains(c); });
    if (!quote) {
        return field;
    }
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// cells are as TextCell or DigitsCell made them.
QString CsvLine(const QStringList& cells) {
    QStringList quoted;
    for (const QString& cell : cells) {
        quoted << CsvField(cell);
    }
    return quoted.join(QLatin1Char(','));
}

QStringList TextCells(const QStringList& texts) {
    QStringList cells;
    for (const QString& text : texts) {
        cells << TextCell(text);
    }
    return cells;
}

// A line cut short by an earlier crash must not swallow the next record.
bool EndsInsideALine(QFile& file) {
    if (file.size() == 0 || !file.seek(file.size() - 1)) {
        return false;
    }
    char last = 0;
    return file.getChar(&last) && last != '\n';
}

}  // namespace

HistoryCause HistoryCauseOf(const UploadDiagnosis& diagnosis, const QStringList& networkStopLines) {
    if (networkStopLines.isEmpty()) {
        return {UploadCauseName(diagnosis.cause), diagnosis.causeLine};
    }
    // The check's causes on one line, as a record joins sentences; their
    // remedies stay in the log and on the result page.
    QString causes;
    for (const QString& line : networkStopLines) {
        if (line.startsWith(kCausePrefix)) {
            causes += line.mid(kCausePrefix.size());
        }
    }
    return {kNetworkCheckCauseName, causes};
}

QString WriteHistoryPath(const QString& settingsFolder) {
    return settingsFolder + QStringLiteral("/history.csv");
}

QString HistoryTime(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString UtcOffsetText(const QDateTime& time) {
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(QLatin1Char(offset < 0 ? '-' : '+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString SecondsText(int64_t ms) {
    return QString::number(static_cast<double>(ms) / kMsPerSecond, 'f', 1);
}

QString WriteHistoryHeader() {
    return CsvLine(TextCells(WriteHistoryTitles()));
}

QStringList WriteHistoryTitles() {
    QStringList titles;
    for (const char* title : kColumns) {
        titles << QString::fromUtf8(title);
    }
    return titles;
}

QString WriteHistoryLine(const WriteHistoryRecord& r) {
    // The cell holds the cause itself; its column already says what it is.
    const QString cause =
        r.causeText.startsWith(kCausePrefix) ? r.causeText.mid(kCausePrefix.size()) : r.causeText;
    QStringList cells = TextCells({HistoryTime(r.startedAt), UtcOffsetText(r.startedAt),
                                   QString::number(ResultCode(r.result)), r.resultPage,
                                   SecondsText(r.durationMs), r.port});
    cells << DigitsCell(r.targetId);
    cells << TextCells({r.modelName, r.romBefore, r.romAfter, r.imageVersion});
    cells << DigitsCell(r.imageSha256.left(kShaDigits));
    cells << TextCells({r.cause, cause});
    return CsvLine(cells);
}

bool AppendWriteHistory(const QString& path, const WriteHistoryRecord& record) {
    if (QFileInfo(path).isSymLink()) {
        return false;
    }
    QFile file(path);
    if (!OpenPrivateFile(file, QIODevice::ReadWrite)) {
        return false;
    }
    QByteArray text;
    if (file.size() == 0) {
        // Excel on a Japanese Windows reads a CSV without the mark as
        // Shift-JIS; a file made before it had one is left as it is.
        text = kUtf8ByteOrderMark + WriteHistoryHeader().toUtf8() + "\r\n";
    } else if (EndsInsideALine(file)) {
        text = "\r\n";
    }
    text += WriteHistoryLine(record).toUtf8() + "\r\n";
    const qint64 end = file.size();
    if (!file.seek(end) || file.write(text) != text.size() || !file.flush()) {
        file.resize(end);  // a full disk keeps no half line
        return false;
    }
    return true;
}

QStringList HistoryNotSavedLines(const QString& path, const WriteHistoryRecord& record) {
    return {QStringLiteral("書き込み履歴を保存できませんでした: ") + QDir::toNativeSeparators(path),
            QStringLiteral("対処: Excelなどで開いている場合は閉じてください。次の書き込みから"
                           "保存されます。保存できなかった行:"),
            WriteHistoryLine(record)};
}

namespace {

QStringList EndRecord(QStringList row, QString lastField, qsizetype maxFields) {
    if (row.size() < maxFields) {
        row << std::move(lastField);
    }
    return row;
}

}  // namespace

QList<QStringList> ParseCsv(const QString& text) {
    QList<QStringList> rows;
    ForEachCsvRecord(text, std::numeric_limits<qsizetype>::max(),
                     [&rows](QStringList&& row) { rows << std::move(row); });
    return rows;
}

void ForEachCsvRecord(QStringView text, qsizetype maxFields,
                      const std::function<void(QStringList&&)>& take) {
    QStringList row;
    QString field;
    bool quoted = false;
    bool any = false;  // something of the current row was read
    const qsizetype start = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != QLatin1Char('"')) {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            if (row.size() < maxFields) {
                row << field;
            }
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
            if (any || !field.isEmpty()) {
                take(EndRecord(std::move(row), std::move(field), maxFields));
            }
            row = QStringList();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !field.isEmpty()) {
        take(EndRecord(std::move(row), std::move(field), maxFields));
    }
}

namespace {

QString HistoryReadProblem(CappedRead::Status status, const QString& path) {
    const QString shown = QStringLiteral("\n\n") + QDir::toNativeSeparators(path);
    switch (status) {
        case CappedRead::Status::TooLarge:
            return FileTooLargeText(path);
        case CappedRead::Status::NotAFile:
            return QStringLiteral(
                       "書き込み履歴が通常のファイルではないため、読み込みませんでした。\n"
                       "「フォルダーを開く」でhistory.csvを確認し、別の名前に変えてください。") +
                   shown;
        case CappedRead::Status::Unreadable:
            return QStringLiteral("書き込み履歴を読み込めませんでした。") + shown;
        case CappedRead::Status::Ok:
        case CappedRead::Status::Missing:
            break;
    }
    return QString();
}

}  // namespace

QString HistoryCellValue(const QString& cell) {
    if (!cell.startsWith(kDigitsCellStart) || !cell.endsWith(QLatin1Char('"')) ||
        cell.size() <= kDigitsCellStart.size()) {
        return cell;
    }
    QString value = cell.sliced(kDigitsCellStart.size(), cell.size() - kDigitsCellStart.size() - 1);
    value.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return value;
}

namespace {

QStringList CellValues(QStringList row) {
    for (QString& cell : row) {
        cell = HistoryCellValue(cell);
    }
    return row;
}

}  // namespace

RecentWriteHistory ReadRecentWriteHistory(const QString& path, qsizetype newest, QString* problem) {
    CappedRead read = ReadFileCapped(path);
    if (read.status != CappedRead::Status::Ok) {
        if (problem) {
            *problem = HistoryReadProblem(read.status, path);
        }
        return {};
    }
    const QString text = QString::fromUtf8(std::exchange(read.bytes, QByteArray()));
    std::optional<QStringList> header;
    QQueue<QStringList> kept;
    qsizetype records = 0;
    // A record of a million commas would otherwise hold a million cells.
    ForEachCsvRecord(text, WriteHistoryTitles().size(), [&](QStringList&& row) {
        if (!header) {
            header = std::move(row);
            return;
        }
        ++records;
        kept.enqueue(std::move(row));
        if (kept.size() > newest) {
            kept.dequeue();
        }
    });
    RecentWriteHistory history;
    history.olderRecords = records - kept.size();
    if (header) {
        history.rows << CellValues(*std::move(header));
    }
    while (!kept.isEmpty()) {
        history.rows << CellValues(kept.takeLast());
    }
    return history;
}

QList<QStringList> ReadWriteHistory(const QString& path, QString* problem) {
    return ReadRecentWriteHistory(path, std::numeric_limits<qsizetype>::max(), problem).rows;
}

}  // namespace qvb
