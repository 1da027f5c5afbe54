#include "ota/write_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

#include "app/log/capped_file.h"
#include "app/log/private_files.h"

namespace qvb {

namespace {

constexpr int kShaDigits = 12;

// The file's columns in order: the header's names and what the history
// dialog calls them.
struct Column {
    const char* key;
    const char* title;
};
constexpr Column kColumns[] = {
    {"time", "日時"},
    {"result_code", "結果コード"},
    {"result_page", "結果"},
    {"duration_ms", "所要時間(ms)"},
    {"port", "ポート"},
    {"target_id", "ターゲットID"},
    {"model", "機種名"},
    {"rom_before", "書き込み前ROM"},
    {"rom_after", "書き込み後ROM"},
    {"image_version", "ファームウェア"},
    {"image_sha256", "SHA-256"},
    {"cause", "原因コード"},
    {"cause_text", "原因"},
};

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

QString CsvLine(const QStringList& fields) {
    QStringList quoted;
    for (const QString& f : fields) {
        quoted << CsvField(f);
    }
    return quoted.join(QLatin1Char(','));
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

QString WriteHistoryPath(const QString& settingsFolder) {
    return settingsFolder + QStringLiteral("/history.csv");
}

QString IsoLocalTime(const QDateTime& time) {
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QLatin1Char(offset < 0 ? '-' : '+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString WriteHistoryHeader() {
    QStringList keys;
    for (const auto& column : kColumns) {
        keys << QLatin1String(column.key);
    }
    return CsvLine(keys);
}

QStringList WriteHistoryTitles() {
    QStringList titles;
    for (const auto& column : kColumns) {
        titles << QString::fromUtf8(column.title);
    }
    return titles;
}

QString WriteHistoryLine(const WriteHistoryRecord& r) {
    return CsvLine({IsoLocalTime(r.startedAt), QString::number(r.resultCode), r.resultPage,
                    QString::number(r.durationMs), r.port, r.targetId, r.modelName, r.romBefore,
                    r.romAfter, r.imageVersion, r.imageSha256.left(kShaDigits), r.cause,
                    r.causeText});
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
        text = WriteHistoryHeader().toUtf8() + "\r\n";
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

QList<QStringList> ParseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool any = false;  // something of the current row was read
    for (qsizetype i = 0; i < text.size(); ++i) {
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
            row << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
            if (any || !field.isEmpty()) {
                rows << (row << field);
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !field.isEmpty()) {
        rows << (row << field);
    }
    return rows;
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
                       "「フォルダを開く」で history.csv を確認し、別の名前に変えてください。") +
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

QList<QStringList> ReadWriteHistory(const QString& path, QString* problem) {
    CappedRead read = ReadFileCapped(path);
    if (read.status != CappedRead::Status::Ok) {
        if (problem) {
            *problem = HistoryReadProblem(read.status, path);
        }
        return {};
    }
    QList<QStringList> rows = ParseCsv(QString::fromUtf8(read.bytes));
    if (rows.size() > 1) {
        std::reverse(rows.begin() + 1, rows.end());
    }
    return rows;
}

}  // namespace qvb
