#include "dialogs/text_file.h"

#include <QStringDecoder>

#include "core/capped_file.h"

namespace qvb {

QStringList SplitTextLines(const QByteArray& data) {
    const auto fromBom = QStringConverter::encodingForData(data);
    QStringDecoder decoder(fromBom.value_or(QStringConverter::System));
    QString text = decoder.decode(data);
    // Not split by a regular expression: it matches nothing in text that is
    // not valid UTF-16 (a lone surrogate from a UTF-16 file), which would
    // leave the whole file as one line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A final line end does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

std::optional<QStringList> ReadTextLines(const QString& path) {
    const CappedRead read = ReadFileCapped(path);
    if (read.status != CappedRead::Status::Ok) {
        return std::nullopt;
    }
    return SplitTextLines(read.bytes);
}

}  // namespace qvb
