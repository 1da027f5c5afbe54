#pragma once

#include "board/main_state.h"
#include "core/log_pane.h"
#include "core/message_boxes.h"

namespace qvb {

// The boxes of a step that must end without anybody's answer once the system
// asks the program to end (a signal, the session's end): until then each
// message is a box; after that it is one line in the log (and so the session
// log), as nobody is left to close a box and a box would hold the ending
// program open.
class BoxesUntilStop final : public MessageBoxes {
public:
    BoxesUntilStop(MessageBoxes& boxes, AppLog& log, const MainState& state)
        : boxes_(boxes), log_(log), state_(state) {}

    // After the stop a Yes/No question is answered No, the safe answer.
    Answer Show(const Request& request) override;
    void Beep() override { boxes_.Beep(); }

private:
    MessageBoxes& boxes_;
    AppLog& log_;
    const MainState& state_;
};

// A box's message as one log line: "caption: text", its lines joined.
QString MessageAsLogLine(const MessageBoxes::Request& request);

}  // namespace qvb
