#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>

// Runs the simulator and our uploader as the tests' helper programs.
namespace qvb::sim::testing {

// A port that was free on 127.0.0.1 a moment ago.
uint16_t FreeUdpPort();

// The default image (1,616,880 bytes, "1050QVB00") in a file that lives for the
// whole test program.
QString DefaultImagePath();
QString WriteTempFile(const QString& name, const QByteArray& bytes);

// qvb-board-sim; Start waits until the board is ready. Its link is a PTY,
// or a TCP server on any free loopback port for tests that need no serial
// link (every platform has that).
class BoardSim {
public:
    enum class Link { Pty, Tcp };
    explicit BoardSim(Link link) : link_(link) {}
    ~BoardSim();
    bool Start(const QStringList& flags);
    // Asks it to stop (SIGTERM; WM_CLOSE on Windows), then waits; returns
    // the exit code (-1 when it did not stop).
    int Stop();
    // SIGKILL: the board gone at once, its PTY with it.
    void Kill();
    // The PTY path, or "127.0.0.1:PORT".
    QString Device() const { return device_; }
    uint16_t OtaPort() const { return otaPort_; }
    QString Trace();  // stderr so far
    // Waits up to timeoutMs for text to show up in the trace.
    bool WaitForTrace(const QString& text, int timeoutMs = 3000);
    QString Output();  // stdout so far

private:
    Link link_;
    QProcess process_;
    QString device_;
    uint16_t otaPort_ = 0;
    QByteArray out_;
    QByteArray err_;
};

struct ToolRun {
    int exitCode = -1;
    QString err;  // everything the tool wrote to stderr
};

ToolRun RunTool(const QString& program, const QStringList& args, int timeoutMs = 20000);
ToolRun RunEspota(const QStringList& args, int timeoutMs = 20000);

}  // namespace qvb::sim::testing
