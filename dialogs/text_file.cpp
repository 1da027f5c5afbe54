#include "dialogs/text_file.h"

#include <QFile>
#include <QRegularExpression>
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
    static const QRegularExpression kLineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(kLineEnd);
    // A final line end does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

}  // namespace qvb
