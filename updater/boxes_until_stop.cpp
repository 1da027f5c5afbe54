/*
 * Passes each message to the real boxes until a stop is requested, then logs it and answers at
 * once. The flag is read anew at every message, so a stop between two messages already holds for
 * the second.
 */
#include "updater/boxes_until_stop.h"

namespace qvb {

QString MessageAsLogLine(const MessageBoxes::Request& request) {
    // The box's paragraphs are sentences ending in "。": joined without a gap.
    const QString text = QString(request.text).remove(QLatin1Char('\n'));
    return request.caption.isEmpty() ? text : request.caption + QStringLiteral(": ") + text;
}

MessageBoxes::Answer BoxesUntilStop::Show(const Request& request) {
    if (!state_.stopRequested) {
        return boxes_.Show(request);
    }
    log_.WriteLog(MessageAsLogLine(request), LogLine::Always);
    switch (request.buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::Yes:
            return Answer::Yes;
        case Buttons::YesNo:
            break;
    }
    return Answer::No;
}

}  // namespace qvb
