// The floor of the start-up figure: a bare Qt Widgets window of the main
// window's size that says "first window painted" on its first paint, as the
// updater does on "qvb.startup". Nothing else: no fonts, icons, settings or
// firmware facts. With --japanese-label it shows one line of the main
// window's Japanese text, so a second floor counts what any window pays to
// draw Japanese: the font configuration and the CJK fonts.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

#include <cstdio>

namespace {

constexpr int kMainWindowWidth = 851;
constexpr int kMainWindowHeight = 406;

class PaintSignal final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            std::printf("first window painted\n");
            std::fflush(stdout);
            watched->removeEventFilter(this);
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    PaintSignal paintSignal;
    window.installEventFilter(&paintSignal);
    window.resize(kMainWindowWidth, kMainWindowHeight);
    if (app.arguments().contains(QStringLiteral("--japanese-label"))) {
        new QLabel(QStringLiteral("ファイル(F)　設定　ヘルプ(H)　書き込み開始"), &window);
    }
    window.show();
    return app.exec();
}
