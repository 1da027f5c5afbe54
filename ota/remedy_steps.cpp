#include "ota/remedy_steps.h"

#include <QDir>
#include <QFileInfo>

namespace qvb {

QString SettingsFileKey(const QString& settingsFile, const QString& key) {
    const QFileInfo file(settingsFile);
    return QStringLiteral("設定ファイル「%1」（フォルダー「%2」）の%3")
        .arg(file.fileName(), QDir::toNativeSeparators(file.path()), key);
}

QString FreeHostPortStep(uint16_t hostPort, const QString& settingsFile) {
    return QStringLiteral(
               "TCPポート%1を使っているプログラムを終了するか、%2を別の番号に"
               "変えてください。")
        .arg(QString::number(hostPort),
             SettingsFileKey(settingsFile, QStringLiteral("OtaHostPort")));
}

}  // namespace qvb
