#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "board/board_requests.h"
#include "board/main_context.h"
#include "core/timer_check.h"
#include "core/virtual_host.h"
#include "link/link_engine.h"
#include "link/memory_transport.h"
#include "sim/virtual_board.h"
#include "tests/support/fake_message_boxes.h"
#include "tests/support/fake_wait_dialog.h"

namespace qvb::test {

// The main window's operations against the simulated board, in virtual time:
// the link engine on an in-memory serial port whose far end is the board
// model, the 50 ms receive tick, and recording fakes for everything shown.
class BoardFixture {
public:
    explicit BoardFixture(sim::Scenario scenario = {});
    ~BoardFixture();

    // Creates the engine on the in-memory port (as the start-up connection
    // does), makes it the process-wide currentEngine and starts the receive tick.
    link::LinkEngine& CreateEngine();
    // The same creation as a factory, for code that creates the engine itself.
    std::unique_ptr<link::LinkEngine> MakeEngine(const Settings& s, LogPane* logPane);

    // The data bytes (sub-command first) of every request sent, as hex text
    // ("01 00 00"), in order.
    QStringList SentRequests() const;
    // Virtual milliseconds at which each request was sent.
    const std::vector<uint64_t>& SentAt() const { return sentAt_; }
    void ClearSent();

    VirtualHost host;
    FakeMessageBoxes boxes;
    MemoryLogPane logPane;
    AppLog log{&logPane};
    MainState state;
    fakes::FakeWaitDialogFactory waits;
    MainWindowUi ui;
    TimerCheck timer{host};
    MainContext ctx{host, log, boxes, state, ui, timer};
    BoardRequests board{log, state};
    sim::VirtualBoard sim;

    bool enabled = true;
    QString status;
    int receiveTickStarts = 0;
    // With the TCP link type: the socket reports its connection this many
    // virtual ms after the engine set it up; never when negative.
    int tcpConnectAfterMs = -1;
    link::MemoryTransport* port = nullptr;
    std::unique_ptr<link::LinkEngine> engine;

private:
    QTemporaryDir dir_;
    std::vector<QByteArray> sent_;
    std::vector<uint64_t> sentAt_;
};

}  // namespace qvb::test
