#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A private X server (Xvfb) for driving the real program's windows with
// xdotool. No window manager runs on it, so windows are found by title and
// keys go to the window that holds the X input focus.
namespace qvb::e2e {

struct XdoResult {
    int exitCode = -1;
    QString out;
};

class XDisplay {
public:
    XDisplay() = default;
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    ~XDisplay();

    // Empty when Xvfb and xdotool are both on the PATH, else what is missing.
    static QString MissingTools();

    // Starts Xvfb on a display number it picks itself, and makes sure a
    // client can connect to it.
    bool Start();
    // ":N", for the DISPLAY of the programs that should show up here.
    QString Name() const { return name_; }
    QProcessEnvironment Environment() const;

    XdoResult Xdo(const QStringList& args, int timeoutMs = 5000) const;
    // Id of the first visible window whose title matches the pattern, waiting
    // up to timeoutMs for it; empty when none showed up.
    QString WaitForWindow(const QString& titlePattern, int timeoutMs) const;
    bool WindowGone(const QString& id, int timeoutMs) const;
    // The close box, as a window manager passes it on (WM_DELETE_WINDOW).
    bool CloseAsWindowManager(const QString& id) const;
    // Gives the window the input focus, then types the keys into it.
    bool FocusAndKey(const QString& id, const QStringList& keys) const;

private:
    bool StartServer(int number);
    bool AcceptsClients() const;
    void StopServer();

    QProcess server_;
    QString name_;
};

}  // namespace qvb::e2e
