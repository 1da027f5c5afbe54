#pragma once

namespace qvb {

// The COM port dialog's speed items against the settings' comSpeedCode. Code 0 is
// 19200 and code 1 is 9600, so the first two items are swapped against their
// codes: item 0 "9600bps" is code 1, item 1 "19.2kbps" is code 0.
inline constexpr int kSpeedItemCount = 7;

// An item index outside 0..6 reads back as code 0 (19200).
int SpeedItemToCode(int item);
// A code outside 0..6 preselects item 1 (19.2kbps).
int SpeedCodeToItem(int code);

// Its parity items "なし", "奇数", "偶数" are the parityCode values 0, 1, 2; any other
// code shows as "偶数", and any other item reads back as 2.
int ParityCodeToItem(int code);
int ParityItemToCode(int item);

}  // namespace qvb
