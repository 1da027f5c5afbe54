/*
 * Supplies the Japanese wording around a firmware write: the prompt for joining the board's access
 * point and the verdict page for each way a write can end. WriteResultPageFor picks the page by
 * result, and ResultPageLine flattens such a page into one line.
 */
#include "ota/write_texts.h"

#include "widgets/layout_colors.h"

namespace qvb {

AccessPointPrompt AccessPointPromptFor(const QString& apName, const QString& apPassword) {
    // The password is shown on purpose: the user has to type it to join the
    // board's access point.
    return {QStringLiteral("OTA経由のアップデート開始"),
            QStringLiteral("パソコンを以下のWi-Fiアクセスポイント\nに接続してください。"),
            QStringLiteral("接続完了後OKを押してください。\n書き込みが開始されます。"),
            {QStringLiteral("SSID      : ") + apName, QStringLiteral("Password  : ") + apPassword}};
}

WriteResultPage WriteResultPageFor(WriteResult result) {
    switch (result) {
        case WriteResult::Ok:
            return {QStringLiteral("OK"), kClBlue,
                    QStringLiteral("\nファームウェア書き込みが正常に完了しました。")};
        case WriteResult::Timeout:
            return {QStringLiteral("NG"), kClRed,
                    QStringLiteral("\nタイムアウトしました。\n\n"
                                   "接続を確認し、もう一度書き込みを行ってください。")};
        case WriteResult::ToolError:
            return {QStringLiteral("NG"), kClRed,
                    QStringLiteral("\nespota.exeでエラーが発生しました。\n\n"
                                   "接続製品とソフトを再起動してください。")};
        // A number outside the enum, say a cast 7, lands here too, so every input yields a page.
        case WriteResult::Aborted:
        default:
            return {QStringLiteral("NG"), kClRed,
                    QStringLiteral("\nファームウェア書き込みを中止しました。\n\n"
                                   "ソフトを再起動し、もう一度書き込みを行ってください。")};
    }
}

QString ResultPageLine(const WriteResultPage& page) {
    // Skipping empty parts drops what the leading line break and the blank line would add: the
    // timeout detail leaves exactly two sentences to join.
    QStringList sentences = page.detail.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& sentence : sentences) {
        sentence = sentence.trimmed();
    }
    return page.headline + QLatin1Char(' ') + sentences.join(QString());
}

}  // namespace qvb
