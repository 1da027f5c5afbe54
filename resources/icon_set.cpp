#include "resources/icon_set.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The resource lives in a static library; referencing its initialiser keeps
// the linker from dropping it. Q_INIT_RESOURCE must stand outside a namespace.
static void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace qvb {

QIcon LoadIcon(const QString& name) {
    InitIconResources();
    QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(name));
    QIcon icon;
    if (!renderer.isValid()) {
        return icon;
    }
    for (const int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace qvb
