#pragma once

#include <QString>

#include <cstdint>

namespace qvb::link {

// Log text of a NACK frame. code is DATA[0]; detail is DATA[1], which picks the
// text for the two tag-error codes (0x05 ISO/IEC 15693, 0x0A EPC).
QString NackText(uint8_t code, uint8_t detail);

// The tag's own error code under NACK 0x05.
QString Iso15693ErrorText(uint8_t detail);
// The tag's own error code under NACK 0x0A.
QString EpcErrorText(uint8_t detail);

}  // namespace qvb::link
