#include "espota/console.h"

#include <QTime>

#include <cstdio>

namespace qvb::espota {

void Console::Write(const QByteArray& text) const {
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

void Console::Info(const QString& message) const {
    if (debug_) {
        Log("INFO", message);
    }
}

void Console::Error(const QString& message) const {
    Log("ERROR", message);
}

void Console::Critical(const QString& message) const {
    Log("CRITICAL", message);
}

void Console::Log(const char* level, const QString& message) const {
    Write(QStringLiteral("%1 [%2]: %3\n")
              .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), QLatin1String(level),
                   message)
              .toUtf8());
}

}  // namespace qvb::espota
