/*
 * Turns a drop on a widget into one callback with the local paths it carries. The constructor
 * makes the widget accept drops and routes its events through the filter. A drag or drop is
 * claimed only when it holds at least one local file; otherwise the event goes on to the widget.
 */
#include "widgets/file_drop_target.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace qvb {

namespace {
// URLs that are not local, such as web links, are skipped, so a mixed drop yields just its local
// paths.
QStringList LocalFiles(const QMimeData* mime) {
    QStringList paths;
    if (mime == nullptr || !mime->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    return paths;
}
}  // namespace

// The target is also the parent, so the filter is destroyed with the widget it watches.
FileDropTarget::FileDropTarget(QWidget* target, DropHandler onDrop)
    : QObject(target), onDrop_(std::move(onDrop)) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!LocalFiles(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList paths = LocalFiles(drop->mimeData());
            if (paths.isEmpty()) {
                return false;
            }
            drop->acceptProposedAction();
            if (auto* window = static_cast<QWidget*>(watched)->window()) {
                window->activateWindow();
                window->raise();
            }
            onDrop_(paths);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace qvb
