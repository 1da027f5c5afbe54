/*
 * Puts a QDialog behind the EspotaDialog interface, so a caller can fill it, run it and read the
 * path without touching its widgets.
 */
#pragma once

#include <QDialog>

#include "core/message_boxes.h"
#include "ota/espota_selection.h"
#include "widgets/file_picker.h"

class QLabel;
class QLineEdit;

namespace qvb {

// QtEspotaDialog: the path of the uploader is typed, browsed to or dropped.
class QtEspotaDialog final : public QDialog, public EspotaDialog {
    Q_OBJECT
public:
    QtEspotaDialog(QWidget* owner, MessageBoxes& boxes, FilePicker picker = &PickFileWithDialog);

    void SetPath(const QString& path) override;
    QString Path() const override;
    void SetDownloadUrl(const QString& url) override;
    bool Exec() override;

    void BrowseForEspota();
    void TakeDroppedFiles(const QStringList& files);
    void OpenDownloadLink();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Held by reference, so it must outlive the dialog.
    MessageBoxes& boxes_;
    FilePicker picker_;
    // Both widgets belong to their Qt parents and are deleted with the dialog, not by hand.
    QLineEdit* pathEdit_;
    QLabel* downloadLink_;
};

}  // namespace qvb
