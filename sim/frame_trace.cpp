/*
 * Turns raw frame bytes into text lines for the trace and keeps no state between calls. A request
 * gives one line; board output gives a noise line for whatever precedes the first start byte, then
 * one line for the rest. Both directions go through Line, keyed by the first data byte or, where
 * that says little, by the response code.
 */
#include "sim/frame_trace.h"

#include "core/byte_text.h"
#include "link/frame.h"
#include "link/frame_dump.h"

namespace qvb::sim {
namespace {

QString SubName(uint8_t sub) {
    switch (sub) {
        case link::kSubReadState:
            return QStringLiteral("state");
        case link::kSubSetMode:
            return QStringLiteral("set-mode");
        case link::kSubReadParam:
            return QStringLiteral("read-param");
        case link::kSubWriteParam:
            return QStringLiteral("write-param");
        case link::kSubTargetId:
            return QStringLiteral("target-id");
        case link::kSubRestart:
            return QStringLiteral("restart");
        case link::kSubPrepareOta:
            return QStringLiteral("prepare");
        case link::kSubRomVersion:
            return QStringLiteral("rom-version");
        case link::kSubModelName:
            return QStringLiteral("model-name");
        default:
            return QStringLiteral("unknown");
    }
}

// One arg call fills in the four values without expanding markers inside them, so a percent sign
// in a result text stays as it came.
QString Line(const char* dir, uint8_t key, const QString& name, const QByteArray& bytes) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QLatin1String(dir), HexByte(key), name, link::FrameDump(bytes).trimmed());
}

// Byte 3 is the data length and byte 4 the first data byte: 02 00 45 03 01 gives 1. With length 0,
// byte 4 is not data, so the result is 0, as for a frame that is too short.
uint8_t DataByte(const QByteArray& frame) {
    return frame.size() > 4 && frame[3] != 0 ? static_cast<uint8_t>(frame[4]) : 0;
}

}  // namespace

QString TraceRequest(const QByteArray& frame, bool good) {
    // Only DataByte, which checks the size, looks into a bad frame; a good one must have at least
    // three bytes.
    if (!good) {
        return Line("RX", DataByte(frame), QStringLiteral("bad-sum"), frame);
    }
    const uint8_t cmd = static_cast<uint8_t>(frame[2]);
    const QString name =
        cmd == link::kCmdBoard ? SubName(DataByte(frame)) : QStringLiteral("other");
    return Line("RX", DataByte(frame), name, frame);
}

QStringList TraceOutput(const QByteArray& bytes) {
    QStringList lines;
    // A start byte at index 2 means two bytes of noise and a frame from there on; index 0 means no
    // noise line; -1 makes everything noise.
    const int stx = bytes.indexOf(static_cast<char>(link::kStx));
    if (stx != 0) {
        const QByteArray noise = bytes.left(stx < 0 ? bytes.size() : stx);
        lines << QStringLiteral("TX -- noise %1").arg(HexDump(noise).trimmed());
    }
    if (stx < 0) {
        return lines;
    }
    const QByteArray frame = bytes.mid(stx);
    const uint8_t code = frame.size() > 2 ? static_cast<uint8_t>(frame[2]) : 0;
    switch (code) {
        case link::kAck:
            lines << Line("TX", DataByte(frame), SubName(DataByte(frame)), frame);
            break;
        case link::kNack:
            lines << Line("TX", DataByte(frame), QStringLiteral("nack"), frame);
            break;
        case link::kResultText:
            lines << Line(
                "TX", code,
                QStringLiteral("result \"%1\"").arg(QString::fromLatin1(frame.mid(4, frame[3]))),
                frame);
            break;
        default:
            lines << Line("TX", code, QStringLiteral("other"), frame);
    }
    return lines;
}

}  // namespace qvb::sim
