/*
 * Puts the write's questions and results over the main window. Both questions block in a nested
 * event loop until answered, and anything but acceptance or Yes comes back as false; results are
 * handed on to ShowWriteResult.
 */
#include "ota/qt_write_ui.h"

#include <QMessageBox>

#include "ota/access_point_dialog.h"
#include "ota/network_check.h"
#include "ota/write_result_dialog.h"
#include "ota/write_texts.h"

namespace qvb {

bool QtWriteUi::ConfirmAccessPoint(const QString& apName, const QString& apPassword) {
    AccessPointDialog dialog(mainWindow_);
    dialog.ShowPrompt(AccessPointPromptFor(apName, apPassword));
    return dialog.exec() == QDialog::Accepted;
}

bool QtWriteUi::ContinueDespiteNetworkFindings(const QStringList& findingLines) {
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("ネットワーク診断"),
        findingLines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + kNetworkCheckQuestion,
        QMessageBox::Yes | QMessageBox::No, mainWindow_);
    box.setObjectName(QStringLiteral("networkCheckQuestion"));
    // Continuing needs a deliberate Yes: Enter on the untouched box, Escape and closing it all
    // answer No.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtWriteUi::ShowResult(WriteResult result) {
    ShowWriteResult(mainWindow_, result);
}

void QtWriteUi::ShowResultWithDetail(WriteResult result, const QStringList& detail) {
    ShowWriteResult(mainWindow_, result, detail);
}

}  // namespace qvb
