// Throughput of the receive path as the timer drives it: chunks enqueued by
// receive events, drained, assembled, checked and dispatched.
#include <benchmark/benchmark.h>

#include <QByteArray>

#include <random>

#include "bench/silent_message_boxes.h"
#include "core/virtual_host.h"
#include "link/memory_link.h"

namespace {

using namespace qvb::link;

// A serial chunk as large as a busy 50 ms tick at the fastest rate could bring.
constexpr int kChunk = 4096;

void RunStream(benchmark::State& state, const QByteArray& stream) {
    qvb::VirtualHost host;
    qvb::bench::SilentMessageBoxes boxes;
    MemoryLink link(host, boxes);
    for (auto _ : state) {
        for (qsizetype pos = 0; pos < stream.size(); pos += kChunk) {
            link.port->Inject(stream.mid(pos, kChunk));
            link.engine.ReceiveProc();
        }
    }
    benchmark::DoNotOptimize(link.engine.RespKind);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stream.size());
}

QByteArray AckStream() {
    const QByteArray ack = BuildFrame(0, kAck, QByteArray("\x90") + "1050QVB01");
    QByteArray stream;
    while (stream.size() < (1 << 20)) {
        stream += ack;
    }
    return stream;
}

// Line noise: random bytes. Its STX bytes start frames that end as dropped or
// bad frames, so the error paths are in the figure too.
QByteArray GarbageStream() {
    std::mt19937 rng(1234);
    QByteArray stream(1 << 20, '\0');
    for (char& c : stream) {
        c = static_cast<char>(rng());
    }
    return stream;
}

void BM_ReceiveAckFrames(benchmark::State& state) {
    RunStream(state, AckStream());
}
void BM_ReceiveGarbage(benchmark::State& state) {
    RunStream(state, GarbageStream());
}

BENCHMARK(BM_ReceiveAckFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiveGarbage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
