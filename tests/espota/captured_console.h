/*
 * Gives a console a temporary file to write to and returns what it has written so far as bytes.
 */
#pragma once

#include <QByteArray>

#include <cstdio>
#include <memory>

#include "espota/console.h"

namespace qvb::espota::test {

// A console whose output the test reads back.
class CapturedConsole {
public:
    explicit CapturedConsole(Verbosity verbosity = Verbosity::Warnings)
        : file_(std::tmpfile(), &std::fclose), console_(verbosity, file_.get()) {}

    const Console& Get() const { return console_; }

    QByteArray Text() const {
        // Repositioning is also what allows the switch from writing to reading on this stream.
        std::rewind(file_.get());
        QByteArray text;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_.get())) > 0;) {
            text.append(buffer, static_cast<qsizetype>(n));
        }
        return text;
    }

private:
    // Must stay declared before console_, whose constructor is given this handle.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    Console console_;
};

}  // namespace qvb::espota::test
