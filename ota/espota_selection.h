#pragma once

#include <QString>
#include <QStringList>

#include "app/log/message_boxes.h"

namespace qvb {

// Which files may serve as the uploader on this platform: espota.exe on
// Windows; also espota and espota.py elsewhere (the latter run with python3).
QStringList AcceptedEspotaNames();
// Extensions a dropped file may have (compared without regard to case); the
// empty text stands for a file without one.
QStringList AcceptedEspotaExtensions();

// True when path names an existing file whose name is an accepted uploader name.
bool IsValidEspotaPath(const QString& path);
// True when a dropped file exists and has an accepted extension.
bool IsAcceptableEspotaDrop(const QString& path);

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

// Lets the user choose the uploader. mandatory = 1 (start-up): cancelling
// asks whether to give up. On success espotaPath holds the path as typed.
bool SelectEspota(EspotaDialog& dialog, MessageBoxes& boxes, QString& espotaPath,
                  const QString& downloadUrl, int mandatory);

}  // namespace qvb
