/*
 * Empties a TCP socket into the sink in bounded chunks and words the log lines that name a peer.
 */
#include "link/socket_receive.h"

#include <QHostAddress>

#include <algorithm>

namespace qvb::link {

DrainResult DrainSocket(QAbstractSocket& socket, int chunkBytes, TransportSink& sink) {
    while (socket.bytesAvailable() > 0) {
        const QByteArray chunk = socket.read(std::min<qint64>(chunkBytes, socket.bytesAvailable()));
        // A read that yields nothing ends the loop, which could otherwise spin while bytes are
        // still reported.
        if (chunk.isEmpty()) {
            break;
        }
        // The chunk has already left the socket, so one the ring refuses is lost from the stream.
        if (!sink.Enqueue(reinterpret_cast<const uint8_t*>(chunk.constData()),
                          static_cast<int>(chunk.size()))) {
            return DrainResult::RingFull;
        }
    }
    return DrainResult::Drained;
}

QString PeerText(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

QString RingFullDropText(const QHostAddress& peer) {
    return QStringLiteral("TCP受信データが受信バッファを超えたため接続を切断しました: ") +
           PeerText(peer);
}

}  // namespace qvb::link
