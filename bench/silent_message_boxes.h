#pragma once

#include "core/message_boxes.h"

namespace qvb::bench {

// Message boxes nobody sees: every box is answered with OK at once, so a
// measured run never waits for a person.
class SilentMessageBoxes final : public MessageBoxes {
public:
    Answer Show(const Request&) override { return Answer::Ok; }
    void Beep() override {}
};

}  // namespace qvb::bench
