#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace qvb::sim {

// The simulator's end of the reader link: a PTY, or a loopback TCP socket.
class SimLink {
public:
    virtual ~SimLink() = default;
    virtual void Write(const QByteArray& bytes) = 0;
    // A new connection takes the place of the current one, which stays open
    // and is read no more. Only a link that connects out can do this.
    virtual void Reconnect() {}
    // Receives whatever arrives from the PC, in the chunks it arrives in.
    std::function<void(const QByteArray&)> onBytes;
    // Readable notes about the link (connections, dropped writes).
    std::function<void(const QString&)> onNote;

protected:
    void Deliver(const QByteArray& bytes) const {
        if (onBytes) {
            onBytes(bytes);
        }
    }
    void Note(const QString& text) const {
        if (onNote) {
            onNote(text);
        }
    }
};

// A new PTY in raw mode; *devicePath names the side the PC opens. symlinkPath,
// when not empty, is made to point at it for the link's lifetime.
std::unique_ptr<SimLink> OpenPtyLink(const QString& symlinkPath, QString* devicePath,
                                     QString* error);
// Listens on 127.0.0.1:port (port 0: any free one) and serves the latest
// client; *address is where it listens, as "127.0.0.1:PORT".
std::unique_ptr<SimLink> OpenTcpServerLink(uint16_t port, QString* address, QString* error);
// Connects to a loopback host:port, and again whenever the connection ends;
// *address is that host:port, as "HOST:PORT".
std::unique_ptr<SimLink> OpenTcpClientLink(const QString& hostPort, QString* address,
                                           QString* error);

}  // namespace qvb::sim
