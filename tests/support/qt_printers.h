#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// gtest finds these by argument-dependent lookup in the global namespace.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << "hex " << b.toHex(' ').toStdString();
}
