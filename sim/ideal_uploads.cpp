#include "sim/ideal_uploads.h"

#include <algorithm>

namespace qvb::sim {

int64_t LockStepUploadUs(const LinkKnobs& knobs, int64_t size, int64_t chunkBytes) {
    LinkModel model(knobs, size);
    int64_t now = 0;
    while (model.SentBytes() < size) {
        model.Send(std::min(chunkBytes, size - model.SentBytes()), now);
        // Nothing else is sent until the chunk is answered, so every read of it can be taken now.
        for (const BoardRead& read : model.Advance(INT64_MAX / 2)) {
            now = std::max(now, read.answerAtPcUs);
        }
    }
    return now;
}

int64_t StreamingUploadUs(const LinkKnobs& knobs, int64_t size) {
    LinkModel model(knobs, size);
    int64_t now = 0;
    int64_t lastAnswer = 0;
    for (;;) {
        for (const BoardRead& read : model.Advance(now)) {
            lastAnswer = std::max(lastAnswer, read.answerAtPcUs);
        }
        if (model.ReadBytes() >= size) {
            return lastAnswer;
        }
        model.Send(std::min(model.SendRoom(now), size - model.SentBytes()), now);
        const std::optional<int64_t> next = model.NextChangeUs(now);
        if (!next) {
            return -1;  // cannot happen while bytes are unread: the window reopens after a read
        }
        now = *next;
    }
}

}  // namespace qvb::sim
