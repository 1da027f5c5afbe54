/*
 * Runs the helper programs as child processes for the tests. BoardSim keeps one simulator alive:
 * Start launches it and waits for its first stdout line, which names the link, and Stop or the
 * destructor ends it. Output and Trace append what has arrived to out_ and err_, so their text
 * grows over the life of the object. RunTool is the one-shot counterpart, which waits for the
 * program to finish.
 */
#include "sim_processes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "sim/app_image.h"

namespace qvb::sim::testing {

// Port 0 lets the system choose. The probe closes on return, which frees the port for the
// simulator to bind.
uint16_t FreeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// Files share one directory, so a repeated name overwrites the earlier file. Returns an empty path
// when the file can't be opened or fully written.
QString WriteTempFile(const QString& name, const QByteArray& bytes) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    return path;
}

QString DefaultImagePath() {
    // Built and written on the first call; later calls return the same path.
    static const QString path = WriteTempFile(QStringLiteral("1050QVB00.bin"), BuildAppImage({}));
    return path;
}

BoardSim::~BoardSim() {
    Stop();
}

bool BoardSim::Start(const QStringList& flags) {
    otaPort_ = FreeUdpPort();
    const QStringList link = link_ == Link::Pty
                                 ? QStringList{QStringLiteral("--pty")}
                                 : QStringList{QStringLiteral("--tcp-server"), QStringLiteral("0")};
    process_.start(
        QStringLiteral(QVB_BOARD_SIM),
        link + QStringList{QStringLiteral("--ota-port"), QString::number(otaPort_)} + flags);
    while (!out_.contains('\n')) {
        // The 5 s limit applies to each wait, not to the whole start. It also fails when the
        // program could not be started or has ended.
        if (!process_.waitForReadyRead(5000)) {
            return false;
        }
        out_ += process_.readAllStandardOutput();
    }
    device_ = QString::fromUtf8(out_.left(out_.indexOf('\n'))).trimmed();  // Windows adds '\r'
    return true;
}

int BoardSim::Stop() {
    if (process_.state() == QProcess::NotRunning) {
        // Lets Stop be called again, as the destructor does after a test's own Stop: the finished
        // process still holds its exit code. A crash counts as -1.
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished();
        return -1;
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

void BoardSim::Kill() {
    process_.kill();
    process_.waitForFinished();
}

QString BoardSim::Trace() {
    err_ += process_.readAllStandardError();
    return QString::fromUtf8(err_);
}

// Searches the whole trace since the start, so text that appeared before the call matches at once.
bool BoardSim::WaitForTrace(const QString& text, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // waitForReadyRead watches stdout only; short waits let stderr in too.
    while (!Trace().contains(text)) {
        if (clock.elapsed() > timeoutMs || process_.state() == QProcess::NotRunning) {
            return false;
        }
        process_.waitForReadyRead(20);
    }
    return true;
}

QString BoardSim::Output() {
    out_ += process_.readAllStandardOutput();
    return QString::fromUtf8(out_);
}

ToolRun RunTool(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess p;
    p.start(program, args);
    ToolRun run;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        // After a timeout the result keeps its defaults: exit code -1 and an empty err, even if
        // the tool had written something.
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Lines end in "\r\n" where the tool ran on Windows; a lone '\r' (the
    // progress bar) stays.
    run.err = QString::fromUtf8(p.readAllStandardError())
                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return run;
}

ToolRun RunEspota(const QStringList& args, int timeoutMs) {
    return RunTool(QStringLiteral(QVB_ESPOTA), args, timeoutMs);
}

}  // namespace qvb::sim::testing
