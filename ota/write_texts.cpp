#include "ota/write_texts.h"

namespace qvb {

AccessPointPrompt AccessPointPromptFor(const QString& apName, const QString& apPassword) {
    // The password is shown on purpose: the user has to type it to join the
    // board's access point.
    return {QStringLiteral("OTA経由のアップデート開始"),
            QStringLiteral("パソコンを以下のWi-Fiアクセスポイント\nに接続してください。"),
            QStringLiteral("接続完了後OKを押してください。\n書き込みが開始されます。"),
            {QStringLiteral("SSID      : ") + apName, QStringLiteral("Password  : ") + apPassword}};
}

WriteResultPage WriteResultPageFor(int code) {
    const QColor blue(0x00, 0x00, 0xFF);
    const QColor red(0xFF, 0x00, 0x00);
    switch (code) {
        case kWriteResultOk:
            return {QStringLiteral("OK"), blue,
                    QStringLiteral("\nファームウェア書き込みが正常に完了しました。")};
        case kWriteResultTimeout:
            return {QStringLiteral("NG"), red,
                    QStringLiteral("\nタイムアウトしました。\n\n"
                                   "接続を確認し、もう一度書き込みを行ってください。")};
        case kWriteResultToolError:
            return {QStringLiteral("NG"), red,
                    QStringLiteral("\nespota.exeでエラーが発生しました。\n\n"
                                   "接続製品とソフトを再起動してください。")};
        default:
            return {QStringLiteral("NG"), red,
                    QStringLiteral("\nファームウェア書き込みを中止しました。\n\n"
                                   "ソフトを再起動し、もう一度書き込みを行ってください。")};
    }
}

}  // namespace qvb
