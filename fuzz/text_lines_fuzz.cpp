// Arbitrary bytes as a partition-table file: read as lines, split into
// fields, searched for the SPIFFS offset.
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "dialogs/field_splitter.h"
#include "dialogs/partition_table.h"
#include "dialogs/text_file.h"
#include "fuzz/fuzz_input.h"

namespace {

using qvb::fuzz::Check;

const QString& FilePath() {
    static QTemporaryDir dir;
    static const QString path = dir.filePath("partitions.csv");
    return path;
}

bool IsBlank(QChar c) {
    return c.unicode() <= u' ';
}

// Without quotes the fields are exactly the line's text between commas and
// blanks, in order.
void CheckPlainSplit(const QString& line, const QStringList& fields) {
    if (line.contains(u'"')) {
        return;
    }
    QString text;
    for (const QChar c : line) {
        if (!IsBlank(c) && c != u',') {
            text += c;
        }
    }
    Check(fields.join(QString()) == text);
    for (const QString& field : fields) {
        for (const QChar c : field) {
            Check(!IsBlank(c) && c != u',');
        }
    }
}

// A number that reads as non-zero reads the same in each of its notations.
void CheckNumber(const QString& field) {
    const uint32_t value = qvb::ParsePartitionNumber(field);
    if (value == 0) {
        return;
    }
    Check(qvb::ParsePartitionNumber(QString::number(value)) == value);
    Check(qvb::ParsePartitionNumber(QStringLiteral("0X") + QString::number(value, 16)) == value);
    Check(qvb::ParsePartitionNumber(QStringLiteral("$") + QString::number(value, 16)) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        QFile file(FilePath());
        Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Check(file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
              static_cast<qint64>(size));
    }
    const auto lines = qvb::ReadTextLines(FilePath());
    Check(lines.has_value());
    for (const QString& line : *lines) {
        Check(!line.contains(u'\r') && !line.contains(u'\n'));
        const QStringList fields = qvb::SplitDelimitedFields(line);
        Check(fields.size() <= line.size() + 1);
        CheckPlainSplit(line, fields);
        for (const QString& field : fields) {
            CheckNumber(field);
        }
    }
    (void)qvb::FindSpiffsOffset(*lines);
    return 0;
}
