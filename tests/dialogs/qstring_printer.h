#pragma once

#include <QString>

#include <ostream>

// Lets GoogleTest show a QString as text in failure messages. It has to live
// in QString's own (global) namespace to be found.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
