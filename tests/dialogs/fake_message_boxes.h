#pragma once

#include "app/log/message_boxes.h"

#include <vector>

namespace qvb::testing {

// Records what the dialogs ask of the message boxes and answers OK.
class FakeMessageBoxes final : public MessageBoxes {
public:
    Answer Show(const Request& request) override {
        shown.push_back(request);
        return Answer::Ok;
    }
    void Beep() override { ++beeps; }

    std::vector<Request> shown;
    int beeps = 0;
};

}  // namespace qvb::testing
