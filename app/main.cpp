#include <QApplication>

#include "app/main_window.h"
#include "dialogs/about_box.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qvb::TPL7QVBProgAppForm window(QCoreApplication::applicationFilePath());
    qvb::TAboutBox aboutBox(&window);
    window.SetAboutBox(&aboutBox);
    window.ShowAtStart();
    return app.exec();
}
