#include "resources/qt_translation.h"

#include <QCoreApplication>
#include <QTranslator>

// The resource lives in a static library; referencing its initialiser keeps
// the linker from dropping it. Q_INIT_RESOURCE must stand outside a namespace.
static void InitTranslationResources() {
    Q_INIT_RESOURCE(qt_translation);
}

namespace qvb {

const QString kQtJapaneseTranslationPath = QStringLiteral(":/translations/qtbase_ja.qm");

QtTranslation InstallQtTranslation(QCoreApplication& app, const QString& path) {
    InitTranslationResources();
    auto* translator = new QTranslator(&app);
    if (!translator->load(path)) {
        qWarning("Qt's Japanese translation %s could not be loaded; Qt's own texts stay English",
                 qUtf8Printable(path));
        delete translator;
        return QtTranslation::Missing;
    }
    QCoreApplication::installTranslator(translator);
    return QtTranslation::Loaded;
}

}  // namespace qvb
