#include "espota/stream_transfer.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include "espota/board_answers.h"
#include "espota/progress_printer.h"

namespace qvb::espota {
namespace {

// The board acknowledges what it has taken; this long without a new count
// and the upload has failed, as with the public uploader.
constexpr int kAnswerWaitMs = 10000;
// Reads of the verdict after the last byte, each waiting this long.
constexpr int kVerdictReads = 5;

class Transfer {
public:
    Transfer(QTcpSocket& board, const QByteArray& image, ProgressStyle style,
             const Console& console)
        : board_(board),
          image_(image),
          console_(console),
          answers_(image.size()),
          progress_(console, style, image.size()) {}

    int Run() {
        progress_.Start();
        // Qt hands the whole image to the socket as the kernel takes it; the
        // board's receive window paces the stream.
        board_.write(image_);
        const bool streamed = Stream();
        progress_.End();
        if (!streamed) {
            console_.Error(QStringLiteral("Error Uploading"));
            return 1;
        }
        return AwaitVerdict() ? 0 : 1;
    }

private:
    // Until the board has acknowledged every byte or begun its verdict;
    // false when it fell silent or the connection ended first.
    bool Stream() {
        QDeadlineTimer quiet(kAnswerWaitMs);
        while (answers_.Acknowledged() < image_.size() && !answers_.VerdictStarted()) {
            const bool arrived = board_.waitForReadyRead(static_cast<int>(quiet.remainingTime()));
            const int64_t before = answers_.Acknowledged();
            Take(board_.readAll());
            if (answers_.Acknowledged() > before) {
                quiet.setRemainingTime(kAnswerWaitMs);
            } else if (!arrived && !answers_.VerdictStarted() &&
                       (quiet.hasExpired() || !Connected())) {
                return false;
            }
        }
        return true;
    }

    // As the public uploader reads it: a few reads, good once one holds "OK".
    // A read that brings only counts is no verdict read: a board repeats its
    // last count after a pause in the stream, so the counts may add up to the
    // whole image before the board has taken it all.
    bool AwaitVerdict() {
        console_.Info(QStringLiteral("Waiting for result..."));
        for (int verdictReads = 0; !answers_.BoardTookImage();) {
            if (verdictReads == kVerdictReads) {
                LogVerdict();
                console_.Error(QStringLiteral("Error response from device"));
                return false;
            }
            if (!board_.waitForReadyRead(kAnswerWaitMs) && board_.bytesAvailable() == 0) {
                if (Connected()) {
                    console_.Error(QStringLiteral("No Result!"));
                    return false;
                }
                ++verdictReads;  // closed: every further read comes back empty
                continue;
            }
            const qsizetype verdictBefore = answers_.Verdict().size();
            Take(board_.readAll());
            if (answers_.Verdict().size() > verdictBefore) {
                ++verdictReads;
            }
        }
        LogVerdict();
        console_.Info(QStringLiteral("Success"));
        return true;
    }

    void LogVerdict() const {
        if (answers_.VerdictStarted()) {
            console_.Info(
                QStringLiteral("Result: %1").arg(PrintableText(answers_.Verdict().trimmed())));
        }
    }

    void Take(const QByteArray& bytes) {
        if (bytes.isEmpty()) {
            return;
        }
        answers_.Feed(bytes);
        progress_.Show(answers_.Acknowledged());
    }

    bool Connected() const { return board_.state() == QAbstractSocket::ConnectedState; }

    QTcpSocket& board_;
    const QByteArray& image_;
    const Console& console_;
    BoardAnswers answers_;
    ProgressPrinter progress_;
};

}  // namespace

int StreamImage(QTcpSocket& board, const QByteArray& image, ProgressStyle style,
                const Console& console) {
    return Transfer(board, image, style, console).Run();
}

}  // namespace qvb::espota
