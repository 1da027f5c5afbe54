#include "x_display.h"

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

// Two servers starting at once (ctest -j2) can both settle on a number that a
// third, or a stale lock, holds; the display is used only once a client got
// through, and otherwise a new server picks another number.
bool XDisplay::Start() {
    constexpr int kAttempts = 4;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (StartServer() && AcceptsClients()) {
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

bool XDisplay::StartServer() {
    // -displayfd: the server picks a free display number and writes it to
    // stdout once it accepts clients.
    EndWithParent(server_);
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp")});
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
