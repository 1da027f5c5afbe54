/*
 * Imitates a serial port in memory, with one open flag that gates both directions of traffic.
 */
#include "link/memory_transport.h"

namespace qvb::link {

MemoryTransport::MemoryTransport(TransportSink& sink, WriteHandler onWrite)
    : sink_(sink), onWrite_(std::move(onWrite)) {}

bool MemoryTransport::Open(const SerialSettings& settings) {
    // Failed attempts count too; they leave settings_ and open_ unchanged.
    ++opens_;
    if (openFails_) {
        return false;
    }
    settings_ = settings;
    open_ = true;
    return true;
}

int64_t MemoryTransport::Write(const QByteArray& bytes) {
    if (!open_) {
        return -1;
    }
    // The handler may be empty: the bytes are then discarded but still reported as written.
    if (onWrite_) {
        onWrite_(bytes);
    }
    return bytes.size();
}

void MemoryTransport::Inject(const QByteArray& bytes) {
    if (open_) {
        sink_.Enqueue(reinterpret_cast<const uint8_t*>(bytes.constData()),
                      static_cast<int>(bytes.size()));
    }
}

}  // namespace qvb::link
