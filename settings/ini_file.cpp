#include "settings/ini_file.h"

#include "core/capped_file.h"
#include "core/private_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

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

// Equal for names that QString::compare(Qt::CaseInsensitive) takes for
// equal: both fold each character by the same simple case folding. The
// process's random seed keeps a file from being made of colliding names.
size_t FoldedNameHash(QString name) {
    return qHash(std::move(name).toCaseFolded(), QHashSeed::globalSeed());
}

// A key line always has its "=".
QByteArrayView KeyName(QByteArrayView line) {
    return line.first(std::max<qsizetype>(line.indexOf('='), 0)).trimmed();
}

template <typename Key>
void InsertIfAbsent(QHash<Key, size_t>& hash, const Key& key, size_t value) {
    if (!hash.contains(key)) {
        hash.insert(key, value);
    }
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
    bytes_ = std::move(read.bytes);
    if (bytes_.startsWith(kUtf8Bom)) {
        bom_ = true;
        bytes_.remove(0, kUtf8Bom.size());
    }
    // Files from older installs may be in the system code page (Shift-JIS on
    // Japanese Windows); UTF-8 is taken whenever the bytes are valid UTF-8.
    utf8_ = bom_ || IsValidUtf8(bytes_);
    Parse();
}

void IniFile::Parse() {
    const QByteArrayView content(bytes_);
    bool endingSeen = false;
    qsizetype start = 0;
    while (start < content.size()) {
        const qsizetype nl = content.indexOf('\n', start);
        const qsizetype next = nl < 0 ? content.size() : nl + 1;
        const qsizetype textEnd =
            nl < 0 ? next : (nl > start && content[nl - 1] == '\r' ? nl - 1 : nl);
        if (!endingSeen && next > textEnd) {
            endingSeen = true;
            eol_ = content.sliced(textEnd, next - textEnd).toByteArray();
        }
        AddLine(start, textEnd - start, next - textEnd);
        start = next;
        if (EndsInBlankRun()) {
            start = SkipBlankLines(start);
        }
    }
}

bool IniFile::EndsInBlankRun() const {
    return !lines_.empty() && lines_.back().kind == LineKind::Other &&
           IsBlank(Text(lines_.back())) && lines_.back().endSize > 0;
}

// Whole blank lines after a blank run join it in one step: a file of
// millions of them costs one pass over its bytes, not one entry each.
qsizetype IniFile::SkipBlankLines(qsizetype start) {
    const QByteArrayView content(bytes_);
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
    lines_.back().endSize += lastEnd + 1 - start;
    return lastEnd + 1;
}

// Lines read from the file lie one after the other in bytes_, so joining a
// line to the run before it only moves the run's ends.
void IniFile::AddLine(qsizetype at, qsizetype textSize, qsizetype endSize) {
    const QByteArrayView text = QByteArrayView(bytes_).sliced(at, textSize);
    LineKind kind = LineKind::Other;
    if (IsSectionHeader(text)) {
        kind = LineKind::Section;
    } else if (text.indexOf('=') > 0 && !IsComment(text)) {
        kind = LineKind::Key;
    }
    // A run is only joined after a line that has its ending: the last line
    // of a file without one stays on its own, for InsertLine.
    if (kind == LineKind::Other && !lines_.empty() && lines_.back().kind == LineKind::Other &&
        lines_.back().endSize > 0) {
        Line& run = lines_.back();
        const bool blank = IsBlank(text);
        const bool blankRun = IsBlank(Text(run));
        if (blank && blankRun && endSize > 0) {
            run.endSize += textSize + endSize;
            return;
        }
        if (!blank && !blankRun) {
            run.textSize += run.endSize + textSize;
            run.endSize = endSize;
            return;
        }
    }
    lines_.push_back({at, textSize, endSize, kind});
    if (kind == LineKind::Section) {
        IndexSection(lines_.size() - 1);
    }
}

void IniFile::IndexSection(size_t line) {
    QByteArrayView name;
    IsSectionHeader(Text(lines_[line]), &name);
    InsertIfAbsent(sectionsByName_, FoldedNameHash(Decode(name)), sectionHeaders_.size());
    sectionHeaders_.push_back(line);
}

// A section's keys are indexed when it is first looked in: the program reads
// one or two sections, and a file may hold thousands of foreign ones.
void IniFile::IndexKeys(size_t section) const {
    if (indexedSections_.contains(section)) {
        return;
    }
    indexedSections_.insert(section);
    const size_t end = SectionEnd(section);
    for (size_t line = sectionHeaders_[section] + 1; line < end; ++line) {
        if (lines_[line].kind == LineKind::Key) {
            IndexKey(line, section);
        }
    }
}

void IniFile::IndexKey(size_t line, size_t section) const {
    const size_t name = FoldedNameHash(Decode(KeyName(Text(lines_[line]))));
    InsertIfAbsent(keysByName_, SectionKey{section, name}, line - sectionHeaders_[section]);
}

QByteArrayView IniFile::Text(const Line& line) const {
    return QByteArrayView(bytes_).sliced(line.at, line.textSize);
}

QByteArrayView IniFile::End(const Line& line) const {
    return QByteArrayView(bytes_).sliced(line.at + line.textSize, line.endSize);
}

IniFile::Line IniFile::StoreLine(const QByteArray& text, const QByteArray& end, LineKind kind) {
    const Line line{bytes_.size(), text.size(), end.size(), kind};
    bytes_.append(text).append(end);
    return line;
}

QString IniFile::Decode(QByteArrayView bytes) const {
    QStringDecoder decoder(utf8_ ? QStringConverter::Utf8 : QStringConverter::System);
    return decoder.decode(bytes);
}

QByteArray IniFile::Encode(const QString& text) const {
    QStringEncoder encoder(utf8_ ? QStringConverter::Utf8 : QStringConverter::System);
    return encoder.encode(text);
}

bool IniFile::SectionNamed(size_t section, const QString& name) const {
    QByteArrayView header;
    return IsSectionHeader(Text(lines_[sectionHeaders_[section]]), &header) &&
           Decode(header).compare(name, Qt::CaseInsensitive) == 0;
}

bool IniFile::KeyNamed(size_t line, const QString& name) const {
    return lines_[line].kind == LineKind::Key &&
           Decode(KeyName(Text(lines_[line]))).compare(name, Qt::CaseInsensitive) == 0;
}

// The first section of that name: the one the index holds, unless another
// name shares its hash; then the first later one that has the name.
std::optional<size_t> IniFile::FindSection(const QString& section) const {
    const auto first = sectionsByName_.constFind(FoldedNameHash(section));
    if (first == sectionsByName_.cend()) {
        return std::nullopt;
    }
    for (size_t s = *first; s < sectionHeaders_.size(); ++s) {
        if (SectionNamed(s, section)) {
            return s;
        }
    }
    return std::nullopt;
}

size_t IniFile::SectionEnd(size_t section) const {
    return section + 1 < sectionHeaders_.size() ? sectionHeaders_[section + 1] : lines_.size();
}

std::optional<size_t> IniFile::FindKeyLine(size_t section, const QString& key) const {
    IndexKeys(section);
    const auto first = keysByName_.constFind(SectionKey{section, FoldedNameHash(key)});
    if (first == keysByName_.cend()) {
        return std::nullopt;
    }
    const size_t end = SectionEnd(section);
    for (size_t i = sectionHeaders_[section] + *first; i < end; ++i) {
        if (KeyNamed(i, key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<IniFile::KeyLine> IniFile::FindKey(const QString& section, const QString& key) const {
    const auto s = FindSection(section);
    const auto line = s ? FindKeyLine(*s, key) : std::nullopt;
    if (!line) {
        return std::nullopt;
    }
    const QByteArrayView text = Text(lines_[*line]);
    return KeyLine{*line, Decode(text.sliced(text.indexOf('=') + 1).trimmed())};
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
        Line& line = lines_[found->index];
        const QByteArray text = KeyName(Text(line)).toByteArray() + '=' + Encode(value);
        line = StoreLine(text, End(line).toByteArray(), LineKind::Key);
        return;
    }
    const QByteArray entry = Encode(key) + '=' + Encode(value);
    const auto s = FindSection(section);
    if (!s) {
        InsertLine(lines_.size(), '[' + Encode(section) + ']', LineKind::Section);
        IndexSection(lines_.size() - 1);
        InsertLine(lines_.size(), entry, LineKind::Key);
        return;
    }
    // After the section's last non-blank line, so a blank separator stays last.
    const size_t header = sectionHeaders_[*s];
    size_t at = SectionEnd(*s);
    while (at > header + 1 && IsBlank(Text(lines_[at - 1]))) {
        --at;
    }
    InsertLine(at, entry, LineKind::Key);
    IndexKey(at, *s);  // FindKey indexed the section
}

void IniFile::InsertLine(size_t at, const QByteArray& text, LineKind kind) {
    QByteArray end = eol_;
    // A file without a final line end keeps that form: the new last line
    // takes over the missing ending.
    if (at == lines_.size() && at > 0 && lines_.back().endSize == 0) {
        Line& last = lines_.back();
        last = StoreLine(Text(last).toByteArray(), eol_, last.kind);
        end.clear();
    }
    ShiftLinesFrom(at);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), StoreLine(text, end, kind));
}

// A line inserted at `at` moves every line from there on by one: the
// headers after it. Keys are held from their header, and a key is only
// inserted after every key of its section, so none of them moves.
void IniFile::ShiftLinesFrom(size_t at) {
    for (size_t& header : sectionHeaders_) {
        header += header >= at ? 1 : 0;
    }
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
        content += QByteArrayView(bytes_).sliced(line.at, line.textSize + line.endSize);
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
