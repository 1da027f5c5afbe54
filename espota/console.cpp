/*
 * Formats time-stamped log lines and writes them to one stream. Debug and Info pass a verbosity
 * test first, while Error and Critical go straight to Log. PrintableText stands apart: no Console
 * method calls it, so board text must be escaped before it is passed in.
 */
#include "espota/console.h"

#include <QTime>

#include <cstdio>

namespace qvb::espota {

QString PrintableText(const QByteArray& text) {
    QString printable;
    for (const char c : text) {
        // Where char is signed, a byte such as 0xE9 would otherwise be negative and not format as
        // two hex digits.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            printable += QLatin1Char(c);
        } else {
            printable += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
        }
    }
    return printable;
}

void Console::Write(const QByteArray& text) const {
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), out_);
    std::fflush(out_);
}

void Console::Debug(const QString& message) const {
    LogWhenDebugging("DEBUG", message);
}

void Console::Info(const QString& message) const {
    LogWhenDebugging("INFO", message);
}

void Console::LogWhenDebugging(const char* level, const QString& message) const {
    if (verbosity_ == Verbosity::Debug) {
        Log(level, message);
    }
}

void Console::Error(const QString& message) const {
    Log("ERROR", message);
}

void Console::Critical(const QString& message) const {
    Log("CRITICAL", message);
}

void Console::Log(const char* level, const QString& message) const {
    // One arg call fills all three places, so a "%1" inside message is left as it is.
    Write(QStringLiteral("%1 [%2]: %3\n")
              .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), QLatin1String(level),
                   message)
              .toUtf8());
}

}  // namespace qvb::espota
