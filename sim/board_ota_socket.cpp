#include "sim/board_ota_socket.h"

#include <QTcpSocket>

#include <algorithm>

namespace qvb::sim {
namespace {

constexpr int64_t kUsPerMs = 1000;

}  // namespace

BoardOtaSocket::BoardOtaSocket(QTcpSocket& socket, const std::optional<LinkKnobs>& model,
                               int64_t imageBytes, ReadSink onRead)
    : socket_(socket), onRead_(std::move(onRead)) {
    // The first look at the socket comes in the next turn of the event loop,
    // once whoever made this one holds it.
    if (!model) {
        QObject::connect(&socket_, &QTcpSocket::readyRead, &wake_, [this] { ReadAtOnce(); });
        QMetaObject::invokeMethod(
            &wake_, [this] { ReadAtOnce(); }, Qt::QueuedConnection);
        return;
    }
    model_.emplace(*model, imageBytes);
    // The model's window holds the bytes back, not the socket's buffers:
    // loopback's segments are far larger than the board's window, and a
    // receive buffer that small makes the kernel stall for its persist timer.
    clock_.start();
    wake_.setSingleShot(true);
    wake_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake_, &QTimer::timeout, [this] { Pump(); });
    QObject::connect(&socket_, &QTcpSocket::readyRead, &wake_, [this] { Pump(); });
    wake_.start(0);
}

void BoardOtaSocket::Answer(const QByteArray& text) {
    if (!model_) {
        socket_.write(text);
        return;
    }
    const int64_t due =
        answers_.empty() ? answerAtPcUs_ : std::max(answers_.back().first, answerAtPcUs_);
    answers_.emplace_back(due, text);
    WakeForNext(NowUs());
}

void BoardOtaSocket::CloseAfterAnswers() {
    closing_ = true;
    if (!model_ || answers_.empty()) {
        socket_.disconnectFromHost();
    }
}

bool BoardOtaSocket::Connected() const {
    return socket_.state() == QAbstractSocket::ConnectedState;
}

void BoardOtaSocket::ReadAtOnce() {
    while (reading_ && socket_.bytesAvailable() > 0) {
        onRead_(socket_.read(kBoardReadBytes));
    }
}

void BoardOtaSocket::Pump() {
    const int64_t now = NowUs();
    // A read can free window room, and bytes taken in can fall due at once
    // on a link without delay: go round until neither moves.
    bool moved = true;
    while (moved && reading_ && Connected()) {
        moved = DeliverDueReads(now);
        moved = TakeFromSocket(now) || moved;
    }
    if (!Connected()) {  // the board gave up, or the PC went away
        answers_.clear();
        wake_.stop();
        return;
    }
    SendDueAnswers(now);
    WakeForNext(now);
}

bool BoardOtaSocket::DeliverDueReads(int64_t nowUs) {
    const std::vector<BoardRead> reads = model_->Advance(nowUs);
    for (const BoardRead& read : reads) {
        if (!reading_) {
            break;
        }
        answerAtPcUs_ = read.answerAtPcUs;
        const QByteArray bytes = onLink_.left(static_cast<qsizetype>(read.bytes));
        onLink_.remove(0, bytes.size());
        onRead_(bytes);
    }
    return !reads.empty();
}

bool BoardOtaSocket::TakeFromSocket(int64_t nowUs) {
    const int64_t room = std::min<int64_t>(model_->SendRoom(nowUs), socket_.bytesAvailable());
    if (!reading_ || room <= 0) {
        return false;
    }
    const QByteArray bytes = socket_.read(room);
    model_->Send(bytes.size(), nowUs);
    onLink_ += bytes;
    return !bytes.isEmpty();
}

void BoardOtaSocket::SendDueAnswers(int64_t nowUs) {
    while (!answers_.empty() && answers_.front().first <= nowUs) {
        socket_.write(answers_.front().second);
        answers_.pop_front();
    }
    if (closing_ && answers_.empty()) {
        socket_.disconnectFromHost();
    }
}

void BoardOtaSocket::WakeForNext(int64_t nowUs) {
    std::optional<int64_t> next = reading_ ? model_->NextChangeUs(nowUs) : std::nullopt;
    if (!answers_.empty()) {
        next = next ? std::min(*next, answers_.front().first) : answers_.front().first;
    }
    if (!next) {
        wake_.stop();
        return;
    }
    // To the nearest millisecond: a wake-up up to half a millisecond early
    // finds nothing due and waits again at once, while rounding up would add
    // half a millisecond on average to every lock-step chunk's round trip.
    const int64_t waitUs = std::max<int64_t>(0, *next - nowUs);
    wake_.start(static_cast<int>((waitUs + kUsPerMs / 2) / kUsPerMs));
}

}  // namespace qvb::sim
