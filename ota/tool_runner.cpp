/*
 * Helpers for one run of the uploader: they bound the output kept, turn a read into a log line and
 * decide from its words whether the run goes on.
 */
#include "ota/tool_runner.h"

namespace qvb {

ToolOutputTail::ToolOutputTail(QStringList& output) : output_(output) {
    for (const QString& read : output_) {
        chars_ += read.size();
    }
}

void ToolOutputTail::Append(const QString& read) {
    output_ << read;
    chars_ += read.size();
    // One read stays even when it alone is longer than kKeptChars, so the newest output is not
    // lost.
    while (chars_ > kKeptChars && output_.size() > 1) {
        chars_ -= output_.takeFirst().size();
    }
}

QString ToolOutputLogLine(const QString& read) {
    qsizetype end = read.size();
    while (end > 0 && (read.at(end - 1) == u'\n' || read.at(end - 1) == u'\r')) {
        --end;
    }
    return EscapeControlCharacters(read.first(end));
}

QString ActivityDots(int counter) {
    static const QString kDots[] = {
        QStringLiteral("・　　"), QStringLiteral("・・　"), QStringLiteral("・・・"),
        QStringLiteral("　・・"), QStringLiteral("　　・"),
    };
    // Each picture lasts two counts: 0 and 1 show the first, 8 and 9 the last.
    return kDots[(counter / 2) % 5];
}

bool ScanToolOutput(const QString& chunk, const ToolRunContext& context) {
    const bool loudError = chunk.contains(QStringLiteral("ERROR"));
    if ((loudError || chunk.contains(QStringLiteral("Error"))) && context.noteError) {
        context.noteError();
    }
    if (!loudError) {
        return true;
    }
    // A nonzero answer lets the run go on despite "ERROR"; with no callback set, the run ends as
    // if the answer were 0.
    if (context.checkWifiAdapter && context.checkWifiAdapter() != 0) {
        return true;
    }
    if (context.writeLog) {
        context.writeLog(QStringLiteral("PC側IPアドレスの自動割付に失敗しました。"));
        context.writeLog(QStringLiteral("PCのセキュリティ設定などを確認してください。"));
        context.writeLog(QString());
    }
    return false;
}

}  // namespace qvb
