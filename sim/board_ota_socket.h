#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include "sim/link_model.h"

class QTcpSocket;

namespace qvb::sim {

// The board's end of the OTA connection as its receive loop sees it: the
// uploader's bytes handed over one read at a time (at most the board's read
// buffer), and the board's answers sent back. On plain loopback that happens
// at once; with a link model each read and each answer comes when the model
// says, and the board takes off the socket no more than its TCP window lets
// the PC have on the way.
class BoardOtaSocket {
public:
    using ReadSink = std::function<void(const QByteArray&)>;

    BoardOtaSocket(QTcpSocket& socket, const std::optional<LinkKnobs>& model, int64_t imageBytes,
                   ReadSink onRead);

    // Text the board writes after the read it is handling (or the last one).
    void Answer(const QByteArray& text);
    // No more reads: the board stopped taking data or gave up.
    void StopReading() { reading_ = false; }
    // Closes the connection once every answer has gone out.
    void CloseAfterAnswers();

private:
    int64_t NowUs() const { return clock_.nsecsElapsed() / 1000; }
    bool Connected() const;
    void ReadAtOnce();
    void Pump();
    bool DeliverDueReads(int64_t nowUs);
    bool TakeFromSocket(int64_t nowUs);
    void SendDueAnswers(int64_t nowUs);
    void WakeForNext(int64_t nowUs);

    QTcpSocket& socket_;
    std::optional<LinkModel> model_;
    ReadSink onRead_;
    bool reading_ = true;
    bool closing_ = false;
    QElapsedTimer clock_;
    QTimer wake_;
    QByteArray onLink_;         // taken off the socket, not yet read by the board
    int64_t answerAtPcUs_ = 0;  // when the current read's answers reach the PC
    std::deque<std::pair<int64_t, QByteArray>> answers_;  // due time, text
};

}  // namespace qvb::sim
