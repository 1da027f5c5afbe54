#pragma once

#include <QByteArray>

#include "espota/console.h"
#include "espota/options.h"

class QTcpSocket;

namespace qvb::espota {

// Sends the image to the board that has connected back, as one stream paced
// by TCP, and reads its verdict. Every public uploader waits for the board's
// answer after each kilobyte, so over the board's Wi-Fi each kilobyte costs a
// round trip; streaming keeps the link and the board's flash busy instead.
// Returns the process exit code: 0 the board took the image, 1 it did not.
int StreamImage(QTcpSocket& board, const QByteArray& image, ProgressStyle style,
                const Console& console);

}  // namespace qvb::espota
