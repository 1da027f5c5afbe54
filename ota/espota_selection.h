#pragma once

#include <QString>
#include <QStringList>

#include "core/message_boxes.h"

namespace qvb {

// Which files may serve as the uploader on this platform: espota.exe on
// Windows; also espota and espota.py elsewhere (the latter run with python3).
QStringList AcceptedEspotaNames();
// Extensions a dropped file may have (compared without regard to case); the
// empty text stands for a file without one.
QStringList AcceptedEspotaExtensions();

// The uploader as texts the user reads name it: "espota.exe" on Windows.
QString EspotaDisplayName();

// Where the uploader shipped with the program may stand, in the order they
// are tried: beside the program, elsewhere also in the package's private
// folder.
QStringList BundledEspotaPaths(const QString& programFolder);
// The first of them that CheckEspotaPath passes, with the platform's
// separators; empty when the program stands without one.
QString FindBundledEspota(const QString& programFolder);

// A stored or typed uploader path made absolute: a relative one is taken
// from the program's folder, never from the current folder or PATH.
QString AbsoluteEspotaPath(const QString& path, const QString& programFolder);

enum class EspotaPathCheck { Ok, Missing, Invalid, NotExecutable };
// Ok when path names an existing file with an accepted uploader name that can
// be run (a ".py" runs with python3 and needs no permission of its own);
// Missing when no file stands there; Invalid for another name, a folder or a
// path with a line break.
EspotaPathCheck CheckEspotaPath(const QString& path);
bool IsValidEspotaPath(const QString& path);
// The message for a path CheckEspotaPath did not pass; choose again.
void ShowEspotaRefusal(MessageBoxes& boxes, EspotaPathCheck check);
// True when a dropped file exists and has an accepted extension.
bool IsAcceptableEspotaDrop(const QString& path);

// True for an http or https address with a host: the only kind the download
// link opens, so a setting cannot make it start a local program.
bool IsOpenableDownloadUrl(const QString& url);

// The selection dialog as the choice logic drives it.
class EspotaDialog {
public:
    virtual ~EspotaDialog() = default;
    virtual void SetPath(const QString& path) = 0;
    virtual QString Path() const = 0;
    virtual void SetDownloadUrl(const QString& url) = 0;
    // Modal; true for "OK", false for "キャンセル" or the close box.
    virtual bool Exec() = 0;
};

// At the start-up the uploader is needed: cancelling the choice asks whether
// to give up. Chosen again from the menu it is not.
enum class EspotaNeed { Mandatory, Optional };

struct EspotaChoice {
    QString downloadUrl;
    QString programFolder;  // what a relative path is taken from
    EspotaNeed need = EspotaNeed::Optional;
};

// Lets the user choose the uploader. On success espotaPath holds the chosen
// path made absolute.
bool SelectEspota(EspotaDialog& dialog, MessageBoxes& boxes, QString& espotaPath,
                  const EspotaChoice& choice);

}  // namespace qvb
