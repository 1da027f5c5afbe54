/*
 * Opens a pseudo-terminal pair and serves its master end as a SimLink, so that a program can open
 * the slave like a serial port. OpenPtyLink prepares both descriptors and the optional symlink,
 * then hands them to the link object, which closes them when it is destroyed. Input arrives
 * through a socket notifier on the event loop, while output is written straight to the master with
 * no queue in between.
 */
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/sim_link.h"

namespace qvb::sim {
namespace {

// The board's end is the PTY master. The simulator keeps the slave open too,
// so the master never sees a hang-up while the PC closes and reopens the port.
class PtyLink final : public SimLink {
public:
    PtyLink(int master, int slave, QString symlink)
        : master_(master),
          slave_(slave),
          symlink_(std::move(symlink)),
          notifier_(master, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { ReadAll(); });
    }
    ~PtyLink() override {
        // Checked again at the end because something else may have taken the path since; only a
        // symlink is removed.
        if (!symlink_.isEmpty() && QFileInfo(symlink_).isSymLink()) {
            QFile::remove(symlink_);
        }
        ::close(slave_);
        ::close(master_);
    }

    void Write(const QByteArray& bytes) override {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.constData() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // The master is non-blocking, so a PC that does not read ends up here with EAGAIN once
            // the buffer is full. The rest is dropped, which keeps the event loop from stalling.
            if (n <= 0) {
                Note(QStringLiteral("PTY write dropped %1 bytes: %2")
                         .arg(bytes.size() - done)
                         .arg(QString::fromLocal8Bit(std::strerror(errno))));
                return;
            }
            done += n;
        }
    }

private:
    void ReadAll() {
        char buf[4096];
        // Relies on O_NONBLOCK from OpenPtyLink: on a blocking descriptor the read after the last
        // chunk would hang the event loop.
        for (;;) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                Deliver(QByteArray(buf, static_cast<int>(n)));
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return;  // EAGAIN: drained
        }
    }

    int master_;
    int slave_;
    QString symlink_;
    QSocketNotifier notifier_;
};

}  // namespace

std::unique_ptr<SimLink> OpenPtyLink(const QString& symlinkPath, QString* devicePath,
                                     QString* error) {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        *error = QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    // Raw mode turns off echo, line buffering and character translation, each of which would alter
    // binary frames.
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    *devicePath = QString::fromLocal8Bit(name);
    if (!symlinkPath.isEmpty()) {
        // Replaces a stale link from an earlier run, never a real file.
        if (QFileInfo(symlinkPath).isSymLink()) {
            QFile::remove(symlinkPath);
        }
        if (!QFile::link(*devicePath, symlinkPath)) {
            *error = QStringLiteral("cannot create the link %1").arg(symlinkPath);
            ::close(slave);
            ::close(master);
            return nullptr;
        }
    }
    return std::make_unique<PtyLink>(master, slave, symlinkPath);
}

}  // namespace qvb::sim
