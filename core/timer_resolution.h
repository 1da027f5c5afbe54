#pragma once

namespace qvb {

// Asks the system timer for its finest period (Windows); nothing elsewhere.
void RaiseTimerResolution();

}  // namespace qvb
