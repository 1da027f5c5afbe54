#pragma once

#include <QIcon>
#include <QString>

namespace qvb {

// The program's own icons, drawn as SVG and rendered through QtSvg, so no
// image plug-in has to be deployed beside the program.
// name: "write", "exit", "settings", "reload", "about", "app", "folder".
QIcon LoadIcon(const QString& name);

}  // namespace qvb
