#pragma once

#include <QByteArray>
#include <QString>

namespace qvb::espota {

// Everything the uploader prints goes to stderr, flushed at once, because the
// updater reads it as it comes (it counts the dots for its progress).
class Console {
public:
    explicit Console(bool debug) : debug_(debug) {}

    void Write(const QByteArray& text) const;
    // "HH:MM:SS [LEVEL]: message" lines; INFO only with --debug.
    void Info(const QString& message) const;
    void Error(const QString& message) const;
    void Critical(const QString& message) const;

private:
    void Log(const char* level, const QString& message) const;
    bool debug_;
};

}  // namespace qvb::espota
