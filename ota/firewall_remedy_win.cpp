#include "ota/espota_selection.h"
#include "ota/remedy_steps.h"

namespace qvb {

// The port needs no rule of its own: an allowed program may listen on any.
QString FirewallAllowStep(uint16_t, const QString&) {
    return WindowsAllowAppStep(EspotaDisplayName(), {});
}

}  // namespace qvb
