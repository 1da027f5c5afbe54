/*
 * Decides which file may serve as the uploader and runs the dialog loop that asks the user for
 * one. CheckEspotaPath is the full test, and both the search for a bundled uploader and the user's
 * choice go through it. The accepted names, extensions and bundled places come from per-platform
 * functions. A dropped file is judged only by existence and extension, so it can still be refused
 * later for its name. SelectEspota makes a path absolute before checking it and changes the
 * caller's path only on success.
 */
#include "ota/espota_selection.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace qvb {

namespace {

// The part after the last separator, whichever the path uses.
QString LastComponent(const QString& path) {
    const QString p = QDir::fromNativeSeparators(path);
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole text; a path ending in a
    // slash gives an empty name.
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

bool HasAcceptedName(const QString& path) {
    const QString name = LastComponent(path);
    // The whole name must match, apart from case: "ESPOTA.EXE" passes, "espota (1).exe" does not.
    for (const QString& accepted : AcceptedEspotaNames()) {
        if (name.compare(accepted, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString AbsoluteEspotaPath(const QString& path, const QString& programFolder) {
    // An empty path must stay empty: resolved, it would name the program folder itself and be
    // judged Invalid instead of Missing.
    if (path.isEmpty()) {
        return path;
    }
    return QDir::toNativeSeparators(
        QDir(programFolder).absoluteFilePath(QDir::fromNativeSeparators(path)));
}

EspotaPathCheck CheckEspotaPath(const QString& path) {
    // A line break could not be stored in the settings file.
    if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'))) {
        return EspotaPathCheck::Invalid;
    }
    if (!QFileInfo::exists(path)) {
        return EspotaPathCheck::Missing;
    }
    // Something exists here, so the first test now turns away folders.
    if (!IsExistingFile(path) || !HasAcceptedName(path)) {
        return EspotaPathCheck::Invalid;
    }
    // A script runs through its interpreter; anything else must be runnable
    // itself, or every write would end as a tool error.
    const bool script = path.endsWith(QStringLiteral(".py"), Qt::CaseInsensitive);
    return script || QFileInfo(path).isExecutable() ? EspotaPathCheck::Ok
                                                    : EspotaPathCheck::NotExecutable;
}

QString FindBundledEspota(const QString& programFolder) {
    // A file that is there but fails the check, for example for want of execute permission, does
    // not end the search.
    for (const QString& path : BundledEspotaPaths(programFolder)) {
        if (IsValidEspotaPath(path)) {
            return QDir::toNativeSeparators(path);
        }
    }
    return QString();
}

bool IsOpenableDownloadUrl(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == u"http" || scheme == u"https") &&
           !parsed.host().isEmpty();
}

void ShowEspotaRefusal(MessageBoxes& boxes, EspotaPathCheck check) {
    // Missing and Invalid share the second text.
    const QString text =
        check == EspotaPathCheck::NotExecutable
            ? QStringLiteral(
                  "選択したファイルは実行できません。\n\n実行権限を確認するか、"
                  "「espota.exe」を再選択してください。")
            : QStringLiteral(
                  "有効なファイルパスではありません。\n\n「espota.exe」を再選択してください。");
    boxes.Show({text, QString(), MessageBoxes::Icon::None, MessageBoxes::Buttons::Ok,
                MessageBoxes::Owner::MainWindow});
}

bool IsValidEspotaPath(const QString& path) {
    return CheckEspotaPath(path) == EspotaPathCheck::Ok;
}

bool IsAcceptableEspotaDrop(const QString& path) {
    if (!IsExistingFile(path)) {
        return false;
    }
    const QString name = LastComponent(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "espota.py.txt" gives "txt". A name without a dot gives the empty
    // text, accepted only where the platform lists it.
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    for (const QString& accepted : AcceptedEspotaExtensions()) {
        if (extension.compare(accepted, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool SelectEspota(EspotaDialog& dialog, MessageBoxes& boxes, QString& espotaPath,
                  const EspotaChoice& choice) {
    dialog.SetPath(espotaPath);
    dialog.SetDownloadUrl(choice.downloadUrl);
    for (;;) {
        if (dialog.Exec()) {
            const QString chosen = AbsoluteEspotaPath(dialog.Path(), choice.programFolder);
            const EspotaPathCheck check = CheckEspotaPath(chosen);
            if (check == EspotaPathCheck::Ok) {
                // The only write to the caller's path, so cancelling keeps the earlier one.
                espotaPath = chosen;
                return true;
            }
            // The refused path is cleared, so the dialog opens again with an empty field.
            dialog.SetPath(QString());
            ShowEspotaRefusal(boxes, check);
            continue;
        }
        // An optional choice ends without a question. A mandatory one ends only on Yes; with
        // another answer the dialog opens again.
        if (choice.need != EspotaNeed::Mandatory || ConfirmGiveUp(boxes)) {
            return false;
        }
    }
}

}  // namespace qvb
