/*
 * Encodes one filled record, compares the bytes with a literal dump, then decodes them and encodes
 * the result again.
 */
#include "board/board_records.h"

#include <gtest/gtest.h>

namespace qvb {
namespace {

TEST(TcpIpBlock, FieldsTravelLittleEndianInTheirOrder) {
    BoardNetworkParams p;
    p.NetFlags = 0x60;
    p.NetMask = 0xFFFFFF00;
    p.TcpPort = 3335;
    p.IpAddr = 0xC0A8000A;  // 192.168.0.10
    p.ServPort = 10777;
    p.ServAddr = 0xC0A80001;
    p.Extra1 = 0x11223344;
    p.Extra2 = 0xA1B2C3D4;
    const QByteArray block = EncodeTcpIpBlock(p);
    // 25 bytes with no padding between fields; port 3335 is 0x0D07 and so appears as 07 0d.
    EXPECT_EQ(block.toHex(' '),
              QByteArray("60 00 ff ff ff 07 0d 0a 00 a8 c0 19 2a 01 00 a8 c0 44 33 "
                         "22 11 d4 c3 b2 a1"));
    BoardNetworkParams back;
    DecodeTcpIpBlock(reinterpret_cast<const uint8_t*>(block.constData()), back);
    EXPECT_EQ(back.IpAddr, p.IpAddr);
    EXPECT_EQ(back.Extra2, p.Extra2);
    // Covers the fields not compared singly.
    EXPECT_EQ(EncodeTcpIpBlock(back), block);
}

}  // namespace
}  // namespace qvb
