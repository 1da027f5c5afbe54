#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

#include "espota/options.h"

namespace qvb::espota {

// Everything the uploader prints goes to stderr, flushed at once, because the
// updater reads it as it comes (it counts the dots for its progress).
// A text the board sent, as a line may show it: control characters and
// bytes outside ASCII as \xNN, so a device cannot forge a line or send
// terminal control codes through ours.
QString PrintableText(const QByteArray& text);

class Console {
public:
    explicit Console(Verbosity verbosity, std::FILE* out = stderr)
        : verbosity_(verbosity), out_(out) {}

    void Write(const QByteArray& text) const;
    // "HH:MM:SS [LEVEL]: message" lines; DEBUG and INFO only with --debug.
    void Debug(const QString& message) const;
    void Info(const QString& message) const;
    void Error(const QString& message) const;
    void Critical(const QString& message) const;

private:
    void Log(const char* level, const QString& message) const;
    void LogWhenDebugging(const char* level, const QString& message) const;
    Verbosity verbosity_;
    std::FILE* out_;
};

}  // namespace qvb::espota
