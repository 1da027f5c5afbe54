#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace qvb {

// Why a write failed, as far as the uploader's words and the board's verdict
// tell. The causes are the failures technicians meet in the field; each has
// one line naming the cause and one naming the remedy.
enum class UploadCause {
    None,                    // a success, or nothing that points anywhere
    NotOnAccessPoint,        // the board never answered the invitation
    AuthenticationFailed,    // the OTA passwords differ
    BoardCannotConnectBack,  // the PC's firewall holds the board's connection off
    HostPortInUse,           // the uploader could not listen on its port
    ConnectionDropped,       // the transfer broke off
    ImageRefused,            // the board did not take the image
    NoVerdict,               // no result from the board in time
    UploaderNotStarted,      // the uploader never ran
};

// What is known when the write has ended.
struct UploadEvidence {
    QStringList output;        // the uploader's output as it was collected
    int resultCode = 0;        // the write's result code
    bool uploaderRan = false;  // false: the write ended before the uploader was started
    QString boardVerdict;      // the board's result text ("OK", "BR"), empty if none came
    uint16_t hostPort = 0;     // the fixed PC-side port, 0 when the uploader picks one
};

struct UploadDiagnosis {
    UploadCause cause = UploadCause::None;
    QString causeLine;   // shown in the log and on the result dialog
    QString remedyLine;  // likewise
};

// Only failed writes (codes 1 to 3) get a cause. firewallFinding is what the
// network check saw of a firewall before the upload (empty: nothing).
UploadDiagnosis DiagnoseUpload(const UploadEvidence& evidence, const QString& firewallFinding = {});

// A short ASCII name for the cause, for records ("no-connect-back"); empty for None.
QString UploadCauseName(UploadCause cause);

}  // namespace qvb
