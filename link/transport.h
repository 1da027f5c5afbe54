#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "core/log_pane.h"
#include "link/serial_settings.h"

namespace qvb::link {

// A socket link is up while its peer is connected; a serial link while its
// port is open.
enum class LinkState { Down, Up };

// What a transport reports to the link engine. Every call arrives on the GUI
// thread from the transport's own events.
class TransportSink {
public:
    // Received bytes; only queued here, frames are assembled on the timer tick.
    // False when they did not fit into the receive ring (none were taken).
    virtual bool Enqueue(const uint8_t* data, int n) = 0;
    virtual void WriteLog(const QString& text, LogLine line) = 0;
    // A receive or transmit fault of the serial port, as the error set's text.
    virtual void ReportPortError(const QString& errorText) = 0;
    // Whether a socket link's peer is connected, kept by the socket events.
    virtual void SetLinkState(LinkState state) = 0;
    // Drops unread bytes and a half-received frame.
    virtual void ResetReceive() = 0;

protected:
    ~TransportSink() = default;
};

// One way of carrying frames: the serial port, a TCP server or client, or an
// in-memory pair for tests and the board simulator.
class Transport {
public:
    virtual ~Transport() = default;

    // Serial transports open the port with these settings and report whether
    // it opened. Socket transports, set up at construction, ignore them and
    // start listening or connecting; the connection itself comes later as
    // SetLinkState.
    virtual bool Open(const SerialSettings& settings) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Bytes handed over, or -1 on failure.
    virtual int64_t Write(const QByteArray& bytes) = 0;

    // Serial control lines; nothing on other transports.
    virtual void SetRts(bool) {}
    virtual void SetDtr(bool) {}

    // The engine has assembled a frame with a good checksum from what this
    // transport delivered: its peer speaks the reader's protocol.
    virtual void NoteGoodFrame() {}
};

// Who may reach the TCP server link, from section "Option": TCPListenAddr,
// the local address to listen on (empty: every interface), and TCPPeerAddr,
// the one address a reader may connect from (empty: any). Each must be an
// IPv4 or IPv6 address; settingsFile, the file they come from, is named
// when one is not.
struct TcpServerAddresses {
    QString listen;
    QString peer;
    QString settingsFile = {};
};

using TransportFactory = std::function<std::unique_ptr<Transport>(TransportSink&)>;

}  // namespace qvb::link
