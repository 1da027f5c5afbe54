#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

namespace qvb {

// Makes a widget accept files dropped from the desktop and hands the local
// paths of one drop, in order, to a callback. Attached as an event filter, so
// the widget itself needs no subclass.
class FileDropTarget : public QObject {
    Q_OBJECT
public:
    using DropHandler = std::function<void(const QStringList& paths)>;

    FileDropTarget(QWidget* target, DropHandler onDrop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DropHandler onDrop_;
};

}  // namespace qvb
