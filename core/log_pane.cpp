/*
 * Filters, escapes and appends log lines. WriteLog drops diagnostic lines while fDiagLog is 0 and
 * passes the rest, escaped, to AppendBounded, which keeps the pane within its limit.
 */
#include "core/log_pane.h"

#include <algorithm>

namespace qvb {

void AppendBounded(LogPane& pane, const QString& text) {
    // At 2000 lines the pane is emptied, so the new line becomes its first.
    if (pane.LineCount() >= kLogPaneMaxLines) {
        pane.Clear();
    }
    pane.AppendLine(text);
}

QString EscapeControlCharacters(const QString& text) {
    const auto isControl = [](QChar c) {
        const char16_t u = c.unicode();
        const bool directionMark = u == 0x061C || u == 0x200E || u == 0x200F ||
                                   (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || directionMark;
    };
    // Text with nothing to escape goes back as it came, without being rebuilt.
    if (std::none_of(text.begin(), text.end(), isControl)) {
        return text;
    }
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!isControl(c)) {
            escaped += c;
        } else if (c == u'\r') {
            escaped += QStringLiteral("\\r");
        } else if (c == u'\n') {
            escaped += QStringLiteral("\\n");
        } else if (c == u'\t') {
            escaped += QStringLiteral("\\t");
        } else if (c.unicode() <= 0xFF) {
            // CR, LF and TAB were taken above, so they never appear in hex; 0x1B becomes "\x1b".
            escaped += QStringLiteral("\\x%1").arg(static_cast<uint>(c.unicode()), 2, 16,
                                                   QLatin1Char('0'));
        } else {
            escaped += QStringLiteral("\\u%1").arg(static_cast<uint>(c.unicode()), 4, 16,
                                                   QLatin1Char('0'));
        }
    }
    return escaped;
}

void AppLog::WriteLog(const QString& text, LogLine line) {
    // Without a pane the line is dropped, whatever its kind.
    if (pane_ && (fDiagLog != 0 || line == LogLine::Always)) {
        AppendBounded(*pane_, EscapeControlCharacters(text));
    }
}

}  // namespace qvb
