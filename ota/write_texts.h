#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include "ota/write_result.h"

namespace qvb {

// What the access-point message dialog shows before a write.
struct AccessPointPrompt {
    QString caption;
    QString joinText;
    QString continueText;
    QStringList detailLines;
};
AccessPointPrompt AccessPointPromptFor(const QString& apName, const QString& apPassword);

// What the result dialog shows for the way a write ended.
struct WriteResultPage {
    QString headline;  // in large letters
    QColor headlineColor;
    QString detail;  // under the headline
};
// A value without a name of its own shows the "aborted" page.
WriteResultPage WriteResultPageFor(WriteResult result);

// The page on one line, for a terminal and a record: the headline, a space,
// then the sentences joined as Japanese is written, with no space after "。"
// ("NG タイムアウトしました。接続を確認し、…").
QString ResultPageLine(const WriteResultPage& page);

}  // namespace qvb
