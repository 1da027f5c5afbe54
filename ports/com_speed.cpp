#include "ports/com_speed.h"

namespace qvb {

namespace {
constexpr int kEvenParity = 2;
bool IsSpeedIndex(int value) {
    return value >= 0 && value < kSpeedItemCount;
}
// Only the first two swap places; the mapping is its own inverse.
int SwapFirstTwo(int value) {
    return value < 2 ? 1 - value : value;
}
}  // namespace

int SpeedItemToCode(int item) {
    return IsSpeedIndex(item) ? SwapFirstTwo(item) : 0;
}

int SpeedCodeToItem(int code) {
    return IsSpeedIndex(code) ? SwapFirstTwo(code) : 1;
}

int ParityCodeToItem(int code) {
    return (code == 0 || code == 1) ? code : kEvenParity;
}

int ParityItemToCode(int item) {
    return ParityCodeToItem(item);
}

}  // namespace qvb
