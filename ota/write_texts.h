#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace qvb {

// What the access-point message dialog shows before a write.
struct AccessPointPrompt {
    QString caption;
    QString joinText;
    QString continueText;
    QStringList detailLines;
};
AccessPointPrompt AccessPointPromptFor(const QString& apName, const QString& apPassword);

// What the result dialog shows for a write result code.
struct WriteResultPage {
    QString headline;  // in large letters
    QColor headlineColor;
    QString detail;  // under the headline
};
// Codes other than 0, 2 and 3 all show the "aborted" page of code 1.
WriteResultPage WriteResultPageFor(int code);

// The page on one line, for a terminal and a record: the headline, a space,
// then the sentences joined as Japanese is written, with no space after "。"
// ("NG タイムアウトしました。接続を確認し、…").
QString ResultPageLine(const WriteResultPage& page);

inline constexpr int kWriteResultOk = 0;
inline constexpr int kWriteResultAborted = 1;
inline constexpr int kWriteResultTimeout = 2;
inline constexpr int kWriteResultToolError = 3;

}  // namespace qvb
