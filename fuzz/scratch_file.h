#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "fuzz/fuzz_input.h"

namespace qvb::fuzz {

// One file in a folder of its own for the whole run: the code under test is
// handed a path, as the programs hand it theirs.
class ScratchFile {
public:
    explicit ScratchFile(const QString& name) : path_(dir_.filePath(name)) {}

    const QString& Path() const { return path_; }

    void Write(const QByteArray& content) const {
        QFile file(path_);
        Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Check(file.write(content) == content.size());
    }

    QByteArray Read() const {
        QFile file(path_);
        Check(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

}  // namespace qvb::fuzz
