#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "core/message_boxes.h"

namespace qvb::test {

// Records every box the code under test shows and answers from a queue
// (Ok/Yes by default when the queue is empty).
class FakeMessageBoxes final : public MessageBoxes {
public:
    Answer Show(const Request& request) override {
        shown.push_back(request);
        if (whileOpen) {
            whileOpen(request);  // what a modal box's message loop delivers
        }
        if (answers.empty()) {
            return request.buttons == Buttons::Ok ? Answer::Ok : Answer::Yes;
        }
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void Beep() override { ++beeps; }

    std::vector<Request> shown;
    std::deque<Answer> answers;
    std::function<void(const Request&)> whileOpen;
    int beeps = 0;
};

}  // namespace qvb::test
