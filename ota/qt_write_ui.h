#pragma once

#include "ota/write_ui.h"

class QWidget;

namespace qvb {

// The write's questions as modal dialogs over the main window.
class QtWriteUi final : public WriteUi {
public:
    explicit QtWriteUi(QWidget* mainWindow) : mainWindow_(mainWindow) {}

    bool ConfirmAccessPoint(const QString& apName, const QString& apPassword) override;
    bool ContinueDespiteNetworkFindings(const QStringList& findingLines) override;
    void ShowResult(WriteResult result) override;
    void ShowResultWithDetail(WriteResult result, const QStringList& detail) override;

private:
    QWidget* mainWindow_;
};

}  // namespace qvb
