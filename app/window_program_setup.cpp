/*
 * Installs the translation, then replaces the application's default font with one derived from the
 * current default.
 */
#include "app/window_program_setup.h"

#include <QApplication>

#include "resources/qt_translation.h"
#include "widgets/layout_fonts.h"

namespace qvb {

void SetUpWindowProgram(QApplication& app) {
    InstallQtTranslation(app);
    QApplication::setFont(WithJapaneseFallbacks(QApplication::font()));
}

}  // namespace qvb
