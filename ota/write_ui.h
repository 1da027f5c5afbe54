#pragma once

#include <QString>
#include <QStringList>

#include "ota/write_result.h"

namespace qvb {

// The two questions and answers of a firmware write that need the user: the
// request to join the board's access point, and the verdict.
class WriteUi {
public:
    virtual ~WriteUi() = default;
    // Shows the access point's name and password; true only when the user
    // confirms with OK ("キャンセル" and the close box answer false).
    virtual bool ConfirmAccessPoint(const QString& apName, const QString& apPassword) = 0;
    // The network check found what makes the upload fail for certain (the
    // lines say what and what to do): true goes on all the same. The safe
    // answer, and the default, is no.
    virtual bool ContinueDespiteNetworkFindings(const QStringList& findingLines) = 0;
    // Shows the result of the write and returns when the user has closed it.
    virtual void ShowResult(WriteResult result) = 0;
    // The same, with lines that say why a write failed under the page's own
    // texts; an interface without room for them shows the page alone.
    virtual void ShowResultWithDetail(WriteResult result, const QStringList& detail) {
        Q_UNUSED(detail);
        ShowResult(result);
    }
};

}  // namespace qvb
