#include <QApplication>

#include "app/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qvb::TPL7QVBProgAppForm window(QCoreApplication::applicationFilePath());
    window.show();
    return app.exec();
}
