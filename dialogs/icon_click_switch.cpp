/*
 * Counts Ctrl clicks before testing the threshold, so the third one already fires.
 */
#include "dialogs/icon_click_switch.h"

namespace qvb {

void IconClickSwitch::Click(bool ctrlDown) {
    if (ctrlDown) {
        ++count_;
    }
    if (count_ >= kClicksToArm && onSwitch_) {
        onSwitch_();
    }
}

}  // namespace qvb
