/*
 * Words the steps a user can take when the port or a firewall stands in the way. The functions
 * only build text: no command is run and the settings file is not opened. Steps that name a
 * setting go through SettingsFileKey, which builds on SettingsFileText, so the file is described
 * the same way everywhere.
 */
#include "ota/remedy_steps.h"

#include <QDir>
#include <QFileInfo>

namespace qvb {

namespace {

// The commands of the two firewalls that take one; others are named only.
QString PortAllowCommand(const QString& firewall, uint16_t hostPort) {
    const QString port = QString::number(hostPort);
    if (firewall == QStringLiteral("ufw")) {
        return QStringLiteral("（コマンド「sudo ufw allow %1/tcp」）").arg(port);
    }
    if (firewall == QStringLiteral("firewalld")) {
        return QStringLiteral("（コマンド「sudo firewall-cmd --add-port=%1/tcp」）").arg(port);
    }
    // Empty for any other firewall, so the command's place in PortAllowStep's sentence simply
    // vanishes.
    return {};
}

}  // namespace

QString SettingsFileText(const QString& settingsFile) {
    const QFileInfo file(settingsFile);
    // Both values go in with one arg call, so a "%1" or "%2" inside a file name is not taken for a
    // place to fill. A path /etc/app/a.ini gives the file a.ini and the folder /etc/app.
    return QStringLiteral("設定ファイル「%1」（フォルダー「%2」）")
        .arg(file.fileName(), QDir::toNativeSeparators(file.path()));
}

QString SettingsFileKey(const QString& settingsFile, const QString& key) {
    return SettingsFileText(settingsFile) + QStringLiteral("の") + key;
}

QString FreeHostPortStep(uint16_t hostPort, const QString& settingsFile) {
    return QStringLiteral(
               "TCPポート%1を使っているプログラムを終了するか、%2を別の番号に"
               "変えてください。")
               .arg(QString::number(hostPort),
                    SettingsFileKey(settingsFile, QStringLiteral("OtaHostPort"))) +
           TakesEffectAtNextStart();
}

QString ChangeDeniedPortStep(const QString& settingsFile) {
    return QStringLiteral(
               "%1を、1024以上でほかのプログラムやシステムが使っていない番号（例: 40123）に変えて"
               "ください。")
               .arg(SettingsFileKey(settingsFile, QStringLiteral("OtaHostPort"))) +
           TakesEffectAtNextStart();
}

QString TakesEffectAtNextStart() {
    return QStringLiteral("設定ファイルの変更は、次にソフトを起動したときから有効になります。");
}

QString PortAllowStep(const QString& firewall, uint16_t hostPort, const QString& settingsFile) {
    // Port 0 means no fixed port is set, so there is no number to allow yet; the other text has
    // the user fix one and restart first. With ufw and 40123, this branch includes "sudo ufw allow
    // 40123/tcp".
    if (hostPort != 0) {
        return QStringLiteral("%1でTCPポート%2の受信を許可してください%3。")
            .arg(firewall, QString::number(hostPort), PortAllowCommand(firewall, hostPort));
    }
    return QStringLiteral(
               "まず%1にPC側の受信ポートの番号（例: 40123）を書いてソフトを再起動し、次に%2で"
               "そのTCPポートの受信を許可してください。")
        .arg(SettingsFileKey(settingsFile, QStringLiteral("OtaHostPort")), firewall);
}

QString WindowsAllowAppStep(const QString& uploader, const QString& column) {
    // Without a known column the user is told to tick both the private and the public one.
    const QString columns = column.isEmpty()
                                ? QStringLiteral("「プライベート」と「パブリック」の列")
                                : QStringLiteral("「%1」の列").arg(column);
    // The uploader's name fills both places marked %1, and the column text fills %2.
    return QStringLiteral(
               "コントロールパネルの「Windows Defender ファイアウォール」→「Windows Defender "
               "ファイアウォールを介したアプリまたは機能を許可」で「設定の変更」を押し（管理者の"
               "権限が必要です）、一覧に%1がなければ「別のアプリの許可」で追加してから、%1の%2"
               "にチェックを入れてください。")
        .arg(uploader, columns);
}

}  // namespace qvb
