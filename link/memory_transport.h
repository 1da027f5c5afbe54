#pragma once

#include <QByteArray>

#include <functional>
#include <vector>

#include "link/transport.h"

namespace qvb::link {

// A serial port made of memory, for tests and for the in-process board
// simulator: what the engine writes goes to a callback, and Inject delivers
// bytes the way a serial receive event does (queued, nothing parsed).
//
// Typical wiring under VirtualHost:
//   MemoryTransport* port = nullptr;
//   TransportFactory factory = [&](TransportSink& sink) {
//       auto t = std::make_unique<MemoryTransport>(sink, [&](const QByteArray& frame) {
//           host.Schedule(5, [&, reply = board.Answer(frame)] { port->Inject(reply); });
//       });
//       port = t.get();
//       return t;
//   };
class MemoryTransport final : public Transport {
public:
    using WriteHandler = std::function<void(const QByteArray&)>;

    // A control-line change, in the order the engine made them.
    struct LineChange {
        enum Line { kRts, kDtr } line;
        bool on;
        bool operator==(const LineChange&) const = default;
    };

    MemoryTransport(TransportSink& sink, WriteHandler onWrite);

    bool Open(const SerialSettings& settings) override;
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    int64_t Write(const QByteArray& bytes) override;
    void SetRts(bool on) override { lines_.push_back({LineChange::kRts, on}); }
    void SetDtr(bool on) override { lines_.push_back({LineChange::kDtr, on}); }

    // Received bytes, as one receive event. Dropped while the port is closed,
    // like bytes on a wire nobody listens to.
    void Inject(const QByteArray& bytes);

    // Makes the next opens fail, as a missing or busy port does.
    void SetOpenFails(bool fails) { openFails_ = fails; }
    // The settings of the last successful open.
    const SerialSettings& Settings() const { return settings_; }
    const std::vector<LineChange>& LineChanges() const { return lines_; }
    int OpenCount() const { return opens_; }

private:
    TransportSink& sink_;
    WriteHandler onWrite_;
    SerialSettings settings_;
    std::vector<LineChange> lines_;
    bool open_ = false;
    bool openFails_ = false;
    int opens_ = 0;
};

}  // namespace qvb::link
