#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qvb {

// What the settings dialog asks of its file-open dialog.
struct FilePickRequest {
    QWidget* parent = nullptr;
    QString filter;         // Qt form: "esptool実行ファイル (*.exe)"
    QString initialFolder;  // empty: the dialog's own choice
};

// Shows a file-open dialog; the chosen file's path, or empty when cancelled.
// Tests hand the settings dialog a scripted picker instead of the real one.
using FilePicker = std::function<QString(const FilePickRequest&)>;

// The real picker over QFileDialog.
QString PickFileWithDialog(const FilePickRequest& request);

}  // namespace qvb
