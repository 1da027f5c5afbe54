#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "link/transport.h"

namespace qvb::link {

// The TCP server link: the reader connects to us. One reader at a time, and
// no client can keep the link from the reader:
// - a connection from any address but TCPPeerAddr (when set) is closed
//   before a byte of it is read;
// - a peer that sends no frame with a good checksum within the first-frame
//   limit is dropped, so that a silent client cannot hold the link; the
//   address a good frame came from is the reader's, and its connections are
//   not held to the limit (a reader back in the middle of an upload has
//   nothing to say until the board's verdict);
// - a new connection from the connected peer's own address takes its place
//   (a reader back after a Wi-Fi drop, its old socket half-open), while one
//   from any other address is closed at once.
// Keep-alive lets the system find a peer that vanished without a word. The
// peer leaving ends the link, as a pulled cable does on the serial port.
class TcpServerTransport final : public Transport {
public:
    // The bytes the reader sent are moved into the receive ring in chunks of
    // at most this many, all of them on each read event.
    static constexpr int kReadCap = 256;
    // A reader answers the board check's first request within milliseconds
    // of connecting; a peer silent for this long is not a reader.
    static constexpr int kDefaultFirstFrameLimitMs = 5000;

    TcpServerTransport(TransportSink& sink, quint16 port, TcpServerAddresses addresses = {},
                       int firstFrameLimitMs = kDefaultFirstFrameLimitMs);
    ~TcpServerTransport() override;

    bool Open(const SerialSettings& settings) override;
    void Close() override;
    bool IsOpen() const override { return server_.isListening(); }
    int64_t Write(const QByteArray& bytes) override;
    void NoteGoodFrame() override;

    int ActiveConnections() const { return peer_ != nullptr ? 1 : 0; }
    quint16 ListenPort() const { return server_.serverPort(); }
    QHostAddress ListenAddress() const { return server_.serverAddress(); }

    // A connection the listener has accepted, handed over with its ownership.
    // Public so that a fuzzer can hand in sockets of its own.
    void TakeConnection(QTcpSocket* socket);

private:
    void AcceptPendingConnections();
    // The reason a connection is refused, empty when it may become the peer.
    QString RefusalReason(const QTcpSocket& socket) const;
    void Refuse(QTcpSocket* socket, const QString& reason);
    void TakePeerBytes();
    // The peer has gone: forgotten, and the link is down.
    void ForgetPeer();
    void DropPeer();
    // Drops the peer with a line that says why.
    void DropPeerFor(const QString& reason);

    TransportSink& sink_;
    quint16 port_;
    TcpServerAddresses addresses_;
    QTcpServer server_;
    QTcpSocket* peer_ = nullptr;
    // Runs from the peer's connection to its first good frame.
    QTimer firstFrameLimit_;
    // Where the last good frame came from; null before the first.
    QHostAddress readerAddress_;
    // A refusal is logged once until the next reader connects or leaves, so
    // that a client connecting in a loop cannot fill the log.
    bool refusalLogged_ = false;
};

}  // namespace qvb::link
