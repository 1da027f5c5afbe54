#include <QApplication>

#include "app/first_paint_probe.h"
#include "app/main_window.h"
#include "dialogs/about_box.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qvb::TPL7QVBProgAppForm window(QCoreApplication::applicationFilePath());
    qvb::TAboutBox aboutBox(&window);
    window.SetAboutBox(&aboutBox);
    new qvb::FirstPaintProbe(&window);
    window.ShowAtStart();
    return app.exec();
}
