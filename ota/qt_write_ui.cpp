#include "ota/qt_write_ui.h"

#include "ota/access_point_dialog.h"
#include "ota/write_result_dialog.h"
#include "ota/write_texts.h"

namespace qvb {

bool QtWriteUi::ConfirmAccessPoint(const QString& apName, const QString& apPassword) {
    AccessPointDialog dialog(mainWindow_);
    dialog.ShowPrompt(AccessPointPromptFor(apName, apPassword));
    return dialog.exec() == QDialog::Accepted;
}

void QtWriteUi::ShowResult(int code) {
    ShowWriteResult(mainWindow_, code);
}

void QtWriteUi::ShowResultWithDetail(int code, const QStringList& detail) {
    ShowWriteResult(mainWindow_, code, detail);
}

}  // namespace qvb
