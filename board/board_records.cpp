/*
 * Converts the board's TCP/IP settings between a BoardNetworkParams record and the packed block on
 * the wire. No tag or length marks a field, so encoder and decoder must name them in the same
 * order and widths, and kTcpIpBlockSize must follow any change.
 */
#include "board/board_records.h"

#include <QtEndian>

namespace qvb {

namespace {
template <class T>
void AppendLE(QByteArray& out, T value) {
    // The field's declared type sets how many bytes go out: a uint16_t 0x1234 becomes 34 12.
    for (size_t i = 0; i < sizeof(T); ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}
}  // namespace

uint16_t ReadLE16(const uint8_t* bytes, int& pos) {
    // The position may be odd, as for NetMask at offset 1; this pointer form of qFromLittleEndian
    // needs no alignment.
    const uint16_t v = qFromLittleEndian<uint16_t>(bytes + pos);
    pos += 2;
    return v;
}

uint32_t ReadLE32(const uint8_t* bytes, int& pos) {
    const uint32_t v = qFromLittleEndian<uint32_t>(bytes + pos);
    pos += 4;
    return v;
}

QByteArray EncodeTcpIpBlock(const BoardNetworkParams& p) {
    QByteArray block;
    block.reserve(kTcpIpBlockSize);
    block.append(static_cast<char>(p.NetFlags));
    AppendLE(block, p.NetMask);
    AppendLE(block, p.TcpPort);
    AppendLE(block, p.IpAddr);
    AppendLE(block, p.ServPort);
    AppendLE(block, p.ServAddr);
    AppendLE(block, p.Extra1);
    AppendLE(block, p.Extra2);
    return block;
}

void DecodeTcpIpBlock(const uint8_t* block, BoardNetworkParams& p) {
    int pos = 0;
    p.NetFlags = block[pos++];
    p.NetMask = ReadLE32(block, pos);
    p.TcpPort = ReadLE16(block, pos);
    p.IpAddr = ReadLE32(block, pos);
    p.ServPort = ReadLE16(block, pos);
    p.ServAddr = ReadLE32(block, pos);
    p.Extra1 = ReadLE32(block, pos);
    p.Extra2 = ReadLE32(block, pos);
}

}  // namespace qvb
