#include "dialogs/text_file.h"

#include <QFile>
#include <QStringDecoder>

namespace qvb {

std::optional<QStringList> ReadTextLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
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

}  // namespace qvb
