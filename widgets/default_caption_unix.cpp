/*
 * Takes the caption from Qt, whose display name defaults to the application name.
 */
#include "widgets/default_caption.h"

#include <QGuiApplication>

namespace qvb {

QString SystemDefaultCaption() {
    return QGuiApplication::applicationDisplayName();
}

}  // namespace qvb
