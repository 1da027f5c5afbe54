// Arbitrary bytes as the text fields of a history record (0x1F between
// fields), written as a history line and read back, and as a whole file for
// the reader. A written line reads back as one row of every column, each cell
// the field itself or, for one a spreadsheet would take for a formula, the
// field behind an apostrophe; the target ID, written as a formula giving the
// text, reads back as written.
#include <QStringList>

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "ota/write_history.h"

namespace {

using qvb::fuzz::Check;

bool ShownAsWritten(const QString& cell, const QString& field) {
    return cell == field || cell == QLatin1Char('\'') + field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvb::fuzz::Input in(data, size);
    const QByteArray bytes = in.Rest();
    (void)qvb::ParseCsv(QString::fromUtf8(bytes));

    QStringList fields;
    for (const QByteArray& field : bytes.split('\x1F')) {
        fields << QString::fromUtf8(field);
    }
    while (fields.size() < 8) {
        fields << QString();
    }
    qvb::WriteHistoryRecord record;
    record.resultPage = fields[0];
    record.port = fields[1];
    record.targetId = fields[2];
    record.modelName = fields[3];
    record.romBefore = fields[4];
    record.romAfter = fields[5];
    record.imageVersion = fields[6];
    record.cause = fields[7];
    const QList<QStringList> rows = qvb::ParseCsv(qvb::WriteHistoryLine(record));
    Check(rows.size() == 1);
    Check(rows[0].size() == qvb::WriteHistoryTitles().size());
    const int columns[] = {3, 5, 6, 7, 8, 9, 10, 12};
    for (int i = 0; i < 8; ++i) {
        Check(ShownAsWritten(qvb::HistoryCellValue(rows[0][columns[i]]), fields[i]));
    }
    return 0;
}
