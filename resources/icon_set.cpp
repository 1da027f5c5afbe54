#include "resources/icon_set.h"

#include <QFile>

#include "resources/svg_icon_engine.h"

// The resource lives in a static library; referencing its initialiser keeps
// the linker from dropping it. Q_INIT_RESOURCE must stand outside a namespace.
static void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace qvb {

QIcon LoadIcon(const QString& name) {
    InitIconResources();
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    if (!QFile::exists(path)) {
        return {};
    }
    return QIcon(new SvgIconEngine(path));
}

}  // namespace qvb
