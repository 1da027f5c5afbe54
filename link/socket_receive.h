#pragma once

#include <QAbstractSocket>
#include <QString>

#include "link/transport.h"

namespace qvb::link {

// The receive side both TCP links share. A socket holds at most
// kSocketReadBufferBytes unread: beyond that Qt leaves the bytes with the
// system, which slows the peer down instead of growing our memory.
inline constexpr qint64 kSocketReadBufferBytes = 16384;

enum class DrainResult { Drained, RingFull };

// Moves everything the socket holds into the receive ring, chunkBytes at a
// time. Stops at the first chunk the ring cannot take: the peer sends faster
// than frames are read, and the caller drops it.
DrainResult DrainSocket(QAbstractSocket& socket, int chunkBytes, TransportSink& sink);

// The peer's address for a log line, an IPv4 peer of a dual-stack listener
// in its plain dotted form.
QString PeerText(const QHostAddress& address);

// The one line logged when a peer is dropped for flooding the ring.
QString RingFullDropText(const QHostAddress& peer);

}  // namespace qvb::link
