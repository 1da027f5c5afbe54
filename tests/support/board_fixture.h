#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "board/board_requests.h"
#include "board/main_context.h"
#include "core/deadline.h"
#include "core/virtual_host.h"
#include "link/link_engine.h"
#include "link/memory_transport.h"
#include "sim/virtual_board.h"
#include "tests/support/fake_message_boxes.h"
#include "tests/support/fake_wait_dialog.h"

namespace qvb::test {

// The board's mode put back (set mode 3) and the restart that follows: how
// every operation that switched the mode leaves the board.
inline const QStringList kRestoreRequests{"01 03 00", "0A"};

// The main window's operations against the simulated board, in virtual time:
// the link engine on an in-memory serial port whose far end is the board
// model, the 50 ms receive tick, and recording fakes for everything shown.
class BoardFixture {
public:
    explicit BoardFixture(sim::Scenario scenario = {});
    ~BoardFixture();

    // Creates the engine on the in-memory port (as the start-up connection
    // does), hands it to board and starts the receive tick.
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
    Deadline deadline{host};
    MainContext ctx{host, log, boxes, state, ui, deadline};
    BoardRequests board{log, state};
    // An engine from MakeEngine exists (made and not yet destroyed).
    bool engineAlive = false;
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
