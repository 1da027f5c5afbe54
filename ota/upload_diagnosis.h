#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "ota/firmware_file.h"
#include "ota/network_check.h"
#include "ota/write_result.h"

namespace qvb {

// Why a write failed, as far as what the run saw tells: the board's reports
// on the link, the uploader's words and the board's verdict. Each cause has
// one line saying what was seen (with "可能性があります" where the cause is
// likely, not proven) and one naming what a technician can do on site.
enum class UploadCause {
    None,                      // a success, or nothing that points anywhere
    NoAccessPointReport,       // the board never reported the PC on its access point
    InvitationUnanswered,      // the board did not answer the uploader's invitation
    AuthenticationUnanswered,  // it answered the invitation, then not the authentication
    AuthenticationFailed,      // the board refused the OTA password
    BoardCannotConnectBack,    // the board did not connect back within the uploader's wait
    HostPortInUse,             // the uploader could not listen on its port (in use or refused)
    ConnectionDropped,         // the transfer broke off or stopped moving
    NoResultAfterTransfer,     // the transfer ended and the board sent no result
    ImageRefused,              // the board did not take the image
    NoVerdict,                 // no result from the board in time (or no transfer at all)
    UploaderNotRunnable,       // the uploader file is missing or cannot be run
    PythonMissing,             // a .py uploader, and no python3 to run it
    ImageNotSaved,             // the image could not be written for the uploader
};

// Whether the uploader needs an interpreter and whether one was found.
enum class UploaderInterpreter { NotNeeded, Found, Missing };

// How far the transfer of the image came, by the uploader's progress output.
enum class UploadTransfer {
    NotStarted,
    StoppedMoving,  // begun, then the uploader fell silent before every chunk was sent
    Started,        // begun, and the uploader did not fall silent midway
};

// What is known when the write has ended.
struct UploadEvidence {
    QStringList output;  // the uploader's output as it was collected
    WriteResult result = WriteResult::Ok;
    bool uploaderRan = false;  // false: the write ended before the uploader was started
    QString boardVerdict;      // the board's result text ("OK", "BR"), empty if none came
    UploadTransfer transfer = UploadTransfer::NotStarted;
    uint16_t hostPort = 0;  // the fixed PC-side port, 0 when the uploader picks one
    QString accessPoint;    // the SSID shown when the write started
    QString settingsFile;   // where the keys edited only by hand live
    QString uploaderPath;   // the uploader as the settings name it
    UploaderInterpreter interpreter = UploaderInterpreter::NotNeeded;
    std::optional<ImageSaveFailure> imageNotSaved =
        {};  // what stopped the write before the uploader
};

struct UploadDiagnosis {
    UploadCause cause = UploadCause::None;
    QString causeLine;   // shown in the log and on the result dialog
    QString remedyLine;  // likewise
};

// The prefix of every cause line; the history keeps the cause without it.
inline const QString kCausePrefix = QStringLiteral("原因: ");

// Only failed writes (codes 1 to 3) get a cause. check is the network check
// made before the upload, none when it was not made.
UploadDiagnosis DiagnoseUpload(const UploadEvidence& evidence,
                               const std::optional<NetworkCheckReport>& check = std::nullopt);

// A short ASCII name for the cause, for records ("no-connect-back"); empty for None.
QString UploadCauseName(UploadCause cause);

}  // namespace qvb
