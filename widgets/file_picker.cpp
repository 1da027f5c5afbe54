/*
 * Asks Qt for one existing file; the null caption leaves the dialog's title to Qt.
 */
#include "widgets/file_picker.h"

#include <QFileDialog>

namespace qvb {

QString PickFileWithDialog(const FilePickRequest& request) {
    return QFileDialog::getOpenFileName(request.parent, QString(), request.initialFolder,
                                        request.filter);
}

}  // namespace qvb
