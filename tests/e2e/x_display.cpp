#include "x_display.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include "end_with_parent.h"
#include "wm_close.h"

namespace qvb::e2e {
namespace {

constexpr int kPollMs = 50;

}  // namespace

XDisplay::~XDisplay() {
    StopServer();
}

QString XDisplay::MissingTools() {
    QStringList missing;
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            missing << QLatin1String(tool);
        }
    }
    return missing.join(QStringLiteral(", "));
}

// Tests run two at a time: each takes a display number of its own from a wide
// range rather than the lowest free one both would race for, uses it only
// once a client got through, and otherwise tries the next number. The server
// runs with -noreset: after its last client leaves (that check) a server
// resets, and a client connecting meanwhile, the program under test, is
// turned away with "could not connect to display".
bool XDisplay::Start() {
    constexpr int kAttempts = 6;
    constexpr int kFirst = 100;
    constexpr int kRange = 800;
    const int base = static_cast<int>(QCoreApplication::applicationPid() % kRange);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int number = kFirst + (base + attempt * 37) % kRange;
        if (StartServer(number) && AcceptsClients()) {
            return true;
        }
        StopServer();
    }
    return false;
}

bool XDisplay::AcceptsClients() const {
    return Xdo({QStringLiteral("getdisplaygeometry")}).exitCode == 0;
}

void XDisplay::StopServer() {
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(3000)) {
            server_.kill();
            server_.waitForFinished();
        }
    }
    name_.clear();
}

bool XDisplay::StartServer(int number) {
    // -displayfd: the server writes its display number to stdout once it
    // accepts clients; a number in use ends it at once.
    EndWithParent(server_);
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral(":") + QString::number(number), QStringLiteral("-displayfd"),
                   QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QByteArray out;
    while (!out.contains('\n')) {
        if (!server_.waitForReadyRead(10000)) {
            return false;
        }
        out += server_.readAllStandardOutput();
    }
    name_ = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
    return true;
}

QProcessEnvironment XDisplay::Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name_);
    env.remove(QStringLiteral("XAUTHORITY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // ctest runs the GUI tests offscreen; the program under test must draw here.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Window titles are Japanese; xdotool matches them in the locale's charset.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

XdoResult XDisplay::Xdo(const QStringList& args, int timeoutMs) const {
    QProcess xdo;
    xdo.setProcessEnvironment(Environment());
    xdo.start(QStringLiteral("xdotool"), args);
    XdoResult result;
    if (!xdo.waitForFinished(timeoutMs)) {
        xdo.kill();
        xdo.waitForFinished();
        return result;
    }
    result.exitCode = xdo.exitStatus() == QProcess::NormalExit ? xdo.exitCode() : -1;
    result.out = QString::fromUtf8(xdo.readAllStandardOutput()).trimmed();
    return result;
}

QString XDisplay::WaitForWindow(const QString& titlePattern, int timeoutMs) const {
    QElapsedTimer clock;
    clock.start();
    do {
        const XdoResult r = Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--name"), titlePattern});
        if (r.exitCode == 0 && !r.out.isEmpty()) {
            return r.out.section(u'\n', 0, 0);
        }
        QThread::msleep(kPollMs);
    } while (clock.elapsed() < timeoutMs);
    return {};
}

bool XDisplay::WindowGone(const QString& id, int timeoutMs) const {
    QElapsedTimer clock;
    clock.start();
    do {
        // getwindowname fails once the window no longer exists.
        if (Xdo({QStringLiteral("getwindowname"), id}).exitCode != 0) {
            return true;
        }
        QThread::msleep(kPollMs);
    } while (clock.elapsed() < timeoutMs);
    return false;
}

bool XDisplay::CloseAsWindowManager(const QString& id) const {
    bool ok = false;
    const unsigned long window = id.toULong(&ok);
    return ok && SendWmDeleteWindow(name_.toStdString(), window);
}

bool XDisplay::FocusAndKey(const QString& id, const QStringList& keys) const {
    if (Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}).exitCode != 0) {
        return false;
    }
    return Xdo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} +
               keys)
               .exitCode == 0;
}

}  // namespace qvb::e2e
