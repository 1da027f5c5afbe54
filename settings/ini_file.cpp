#include "settings/ini_file.h"

#include "core/capped_file.h"
#include "core/private_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace qvb {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool IsSectionHeader(QByteArrayView line, QByteArrayView* name = nullptr) {
    const QByteArrayView t = line.trimmed();
    if (!t.startsWith('[')) {
        return false;
    }
    const qsizetype close = t.indexOf(']');
    if (close < 0) {
        return false;
    }
    if (name) {
        *name = t.sliced(1, close - 1).trimmed();
    }
    return true;
}

bool IsComment(QByteArrayView line) {
    return line.trimmed().startsWith(';');
}

// The bytes QByteArrayView::trimmed() takes off.
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsBlank(QByteArrayView line) {
    return line.trimmed().isEmpty();
}

bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::Utf8);
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {
    CappedRead read = ReadFileCapped(path_);
    if (read.status == CappedRead::Status::Missing) {
        return;
    }
    if (read.status != CappedRead::Status::Ok) {
        loaded_ = false;
        tooLarge_ = read.status == CappedRead::Status::TooLarge;
        return;
    }
    QByteArray content = std::move(read.bytes);
    if (content.startsWith(kUtf8Bom)) {
        bom_ = true;
        content.remove(0, kUtf8Bom.size());
    }
    // Files from older installs may be in the system code page (Shift-JIS on
    // Japanese Windows); UTF-8 is taken whenever the bytes are valid UTF-8.
    utf8_ = bom_ || IsValidUtf8(content);
    Parse(content);
}

void IniFile::Parse(const QByteArray& content) {
    bool endingSeen = false;
    qsizetype start = 0;
    while (start < content.size()) {
        const qsizetype nl = content.indexOf('\n', start);
        const qsizetype next = nl < 0 ? content.size() : nl + 1;
        const qsizetype textEnd =
            nl < 0 ? next : (nl > start && content[nl - 1] == '\r' ? nl - 1 : nl);
        const QByteArrayView end(content.constData() + textEnd, next - textEnd);
        if (!endingSeen && !end.isEmpty()) {
            endingSeen = true;
            eol_ = end.toByteArray();
        }
        AddLine(QByteArrayView(content.constData() + start, textEnd - start), end);
        start = next;
        if (EndsInBlankRun()) {
            start = SkipBlankLines(content, start);
        }
    }
}

bool IniFile::EndsInBlankRun() const {
    return !lines_.empty() && lines_.back().kind == LineKind::Other &&
           IsBlank(lines_.back().text) && !lines_.back().end.isEmpty();
}

// Whole blank lines after a blank run join it in one step: a file of
// millions of them costs one pass over its bytes, not one entry each.
qsizetype IniFile::SkipBlankLines(const QByteArray& content, qsizetype start) {
    qsizetype stop = start;
    qsizetype lastEnd = -1;
    for (; stop < content.size() && IsSpace(content[stop]); ++stop) {
        if (content[stop] == '\n') {
            lastEnd = stop;
        }
    }
    if (lastEnd < start) {
        return start;
    }
    lines_.back().end.append(QByteArrayView(content.constData() + start, lastEnd + 1 - start));
    return lastEnd + 1;
}

void IniFile::AddLine(QByteArrayView text, QByteArrayView end) {
    LineKind kind = LineKind::Other;
    if (IsSectionHeader(text)) {
        kind = LineKind::Section;
    } else if (text.indexOf('=') > 0 && !IsComment(text)) {
        kind = LineKind::Key;
    }
    // A run is only joined after a line that has its ending: the last line
    // of a file without one stays on its own, for InsertLine.
    if (kind == LineKind::Other && !lines_.empty() && lines_.back().kind == LineKind::Other &&
        !lines_.back().end.isEmpty()) {
        Line& run = lines_.back();
        const bool blank = IsBlank(text);
        if (blank && IsBlank(run.text) && !end.isEmpty()) {
            run.end.append(text).append(end);
            return;
        }
        if (!blank && !IsBlank(run.text)) {
            run.text.append(run.end).append(text);
            run.end = end.toByteArray();
            return;
        }
    }
    lines_.push_back({text.toByteArray(), end.toByteArray(), kind});
}

QString IniFile::Decode(const QByteArray& bytes) const {
    QStringDecoder decoder(utf8_ ? QStringConverter::Utf8 : QStringConverter::System);
    return decoder.decode(bytes);
}

QByteArray IniFile::Encode(const QString& text) const {
    QStringEncoder encoder(utf8_ ? QStringConverter::Utf8 : QStringConverter::System);
    return encoder.encode(text);
}

std::optional<size_t> IniFile::FindSection(const QString& section) const {
    QByteArrayView name;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == LineKind::Section && IsSectionHeader(lines_[i].text, &name) &&
            Decode(name.toByteArray()).compare(section, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return std::nullopt;
}

size_t IniFile::SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != LineKind::Section) {
        ++i;
    }
    return i;
}

std::optional<IniFile::KeyLine> IniFile::FindKey(const QString& section, const QString& key) const {
    const auto header = FindSection(section);
    if (!header) {
        return std::nullopt;
    }
    const size_t end = SectionEnd(*header);
    for (size_t i = *header + 1; i < end; ++i) {
        if (lines_[i].kind != LineKind::Key) {
            continue;
        }
        const QByteArray& line = lines_[i].text;
        const qsizetype eq = line.indexOf('=');
        if (Decode(line.left(eq).trimmed()).compare(key, Qt::CaseInsensitive) == 0) {
            return KeyLine{i, Decode(line.mid(eq + 1).trimmed())};
        }
    }
    return std::nullopt;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const auto found = FindKey(section, key);
    return found ? found->value : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    const auto found = FindKey(section, key);
    if (!found) {
        return def;
    }
    return ParseIniInteger(found->value).value_or(def);
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    if (const auto found = FindKey(section, key)) {
        if (found->value == value) {
            return;  // leave the line exactly as it was written
        }
        QByteArray& line = lines_[found->index].text;
        line = line.left(line.indexOf('=')).trimmed() + '=' + Encode(value);
        return;
    }
    const QByteArray entry = Encode(key) + '=' + Encode(value);
    const auto header = FindSection(section);
    if (!header) {
        InsertLine(lines_.size(), '[' + Encode(section) + ']', LineKind::Section);
        InsertLine(lines_.size(), entry, LineKind::Key);
        return;
    }
    // After the section's last non-blank line, so a blank separator stays last.
    size_t at = SectionEnd(*header);
    while (at > *header + 1 && IsBlank(lines_[at - 1].text)) {
        --at;
    }
    InsertLine(at, entry, LineKind::Key);
}

void IniFile::InsertLine(size_t at, const QByteArray& text, LineKind kind) {
    Line line{text, eol_, kind};
    // A file without a final line end keeps that form: the new last line
    // takes over the missing ending.
    if (at == lines_.size() && at > 0 && lines_.back().end.isEmpty()) {
        std::swap(line.end, lines_.back().end);
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

bool IniFile::UpdateFile() const {
    if (!loaded_) {
        return false;  // writing would replace lines that were never read
    }
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray content;
    if (bom_) {
        content += kUtf8Bom;
    }
    for (const Line& line : lines_) {
        content += line.text + line.end;
    }
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<int> ParseIniInteger(const QString& text) {
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty() || t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        return std::nullopt;
    }
    bool ok = false;
    const qulonglong magnitude = t.toULongLong(&ok, base);
    const qulonglong limit =
        base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    if (!ok || magnitude > limit) {
        return std::nullopt;
    }
    const auto bits = static_cast<uint32_t>(magnitude);
    return static_cast<int>(negative ? 0u - bits : bits);
}

bool IsReadOnlyFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return false;
    }
    // Not WriteUser: that bit says whether this process may write, and an
    // administrator may write even a read-only file.
    const auto writable =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return (QFile::permissions(path) & writable) == 0;
}

bool EnsureFileExists(const QString& path) {
    QFile file(path);
    if (file.exists()) {
        return true;
    }
    // The settings hold the passwords; the save keeps this file's access.
    if (!OpenPrivateFile(file, QIODevice::WriteOnly)) {
        return false;
    }
    file.close();
    return true;
}

}  // namespace qvb
