#pragma once

#include <QByteArray>

#include <functional>

#include "core/virtual_host.h"
#include "sim/board_model.h"

namespace qvb::sim {

// The board model wired to a VirtualHost, for in-process tests of the link
// and the flows: what the PC sends goes in at the host's current tick, and
// every answer is delivered to toPc at the exact virtual millisecond the model
// gave it.
class VirtualBoard {
public:
    explicit VirtualBoard(VirtualHost& host, Scenario scenario = {})
        : host_(host), model_(std::move(scenario)) {}

    // Where the board's bytes go (the in-memory transport's receive side).
    std::function<void(const QByteArray&)> toPc;

    void FromPc(const QByteArray& bytes) { Deliver(model_.Receive(bytes, host_.TickMs())); }
    // An upload as the OTA receiver would report it.
    void FinishUpload(const UploadOutcome& outcome) {
        Deliver(model_.FinishUpload(outcome, host_.TickMs()));
    }

    BoardModel& Model() { return model_; }

private:
    void Deliver(const std::vector<Output>& outputs);

    VirtualHost& host_;
    BoardModel model_;
};

}  // namespace qvb::sim
