#include "ota/espota_selection.h"

#include <QDir>
#include <QFileInfo>

namespace qvb {

namespace {

// The part after the last separator, whichever the path uses.
QString LastComponent(const QString& path) {
    const QString p = QDir::fromNativeSeparators(path);
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

bool IsExistingFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool ConfirmGiveUp(MessageBoxes& boxes) {
    return boxes.Show({QStringLiteral("ファームウェア書き込みは完了していません。\n中止しますか。"),
                       QStringLiteral("ファームウェア書き込みの中止"), MessageBoxes::Icon::None,
                       MessageBoxes::Buttons::YesNo, MessageBoxes::Owner::MainWindow}) ==
           MessageBoxes::Answer::Yes;
}

}  // namespace

bool IsValidEspotaPath(const QString& path) {
    if (!IsExistingFile(path)) {
        return false;
    }
    const QString name = LastComponent(path);
    for (const QString& accepted : AcceptedEspotaNames()) {
        if (name.compare(accepted, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool IsAcceptableEspotaDrop(const QString& path) {
    if (!IsExistingFile(path)) {
        return false;
    }
    const QString name = LastComponent(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    for (const QString& accepted : AcceptedEspotaExtensions()) {
        if (extension.compare(accepted, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool SelectEspota(EspotaDialog& dialog, MessageBoxes& boxes, QString& espotaPath,
                  const QString& downloadUrl, int mandatory) {
    dialog.SetPath(espotaPath);
    dialog.SetDownloadUrl(downloadUrl);
    for (;;) {
        if (dialog.Exec()) {
            if (IsValidEspotaPath(dialog.Path())) {
                espotaPath = dialog.Path();
                return true;
            }
            dialog.SetPath(QString());
            boxes.Show(
                {QStringLiteral(
                     "有効なファイルパスではありません。\n\n「espota.exe」を再選択してください。"),
                 QString(), MessageBoxes::Icon::None, MessageBoxes::Buttons::Ok,
                 MessageBoxes::Owner::MainWindow});
            continue;
        }
        if (mandatory != 1 || ConfirmGiveUp(boxes)) {
            return false;
        }
    }
}

}  // namespace qvb
