#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace qvb {

// An ini file held in memory with the semantics of the Windows tool's ini
// object: keys and sections case-insensitive, values raw (a backslash is just a
// backslash), every line the program does not write kept byte for byte, and
// the file written back in one piece, atomically.
//
// QSettings is not used on purpose: its ini format treats backslashes as
// escapes and rewrites the whole file in its own layout.
class IniFile {
public:
    // Loads the file at once; a missing file is simply empty.
    explicit IniFile(QString path);

    // False when the file exists but could not be read, or is above the size
    // cap; such a file is never written over.
    bool IsLoaded() const { return loaded_; }
    bool IsTooLarge() const { return tooLarge_; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hexadecimal with "$" or "0x"; anything else gives def.
    int ReadInteger(const QString& section, const QString& key, int def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);

    // Writes the whole file through a temporary file; false on any failure,
    // or when the file was not read, in which case the file on disk is
    // unchanged.
    bool UpdateFile() const;

private:
    struct KeyLine {
        size_t index;
        QString value;
    };
    enum class LineKind : uint8_t { Section, Key, Other };
    // A line and the ending it had ("\r\n", "\n", or none for a last line
    // without one), as a place in bytes_: its text, then its ending. Hand-edited
    // files mix endings, and each is kept. A run of Other lines is one Line,
    // so that the memory and time the file costs follow its bytes, not its
    // number of lines: blank lines as one (the first one's text, then every
    // byte after it as its ending), other text as another (every line but the
    // last one's ending in its text). A line read from the file points into
    // the file's bytes; one the program changes or adds is appended to
    // bytes_. A line is four words, whatever its length.
    struct Line {
        qsizetype at = 0;
        qsizetype textSize = 0;
        qsizetype endSize = 0;
        LineKind kind = LineKind::Other;
    };
    // A key of the index: the section's place among the headers, and the
    // hash of the key's case-folded name.
    struct SectionKey {
        size_t section;
        size_t name;
        friend bool operator==(const SectionKey&, const SectionKey&) = default;
        friend size_t qHash(const SectionKey& key, size_t seed) {
            return qHashMulti(seed, key.section, key.name);
        }
    };

    void Parse();
    void AddLine(qsizetype at, qsizetype textSize, qsizetype endSize);
    void IndexSection(size_t line);
    void IndexKeys(size_t section) const;
    void IndexKey(size_t line, size_t section) const;
    bool EndsInBlankRun() const;
    qsizetype SkipBlankLines(qsizetype start);
    QByteArrayView Text(const Line& line) const;
    QByteArrayView End(const Line& line) const;
    // Appends the line's bytes to bytes_; neither may point into bytes_.
    Line StoreLine(const QByteArray& text, const QByteArray& end, LineKind kind);
    bool SectionNamed(size_t section, const QString& name) const;
    bool KeyNamed(size_t line, const QString& name) const;
    // Sections by their place among the headers.
    std::optional<size_t> FindSection(const QString& section) const;
    // End of the section's lines (the next section header, or the end).
    size_t SectionEnd(size_t section) const;
    std::optional<size_t> FindKeyLine(size_t section, const QString& key) const;
    std::optional<KeyLine> FindKey(const QString& section, const QString& key) const;
    void InsertLine(size_t at, const QByteArray& text, LineKind kind);
    void ShiftLinesFrom(size_t at);
    QString Decode(QByteArrayView bytes) const;
    QByteArray Encode(const QString& text) const;

    QString path_;
    bool loaded_ = true;
    bool tooLarge_ = false;
    bool utf8_ = true;
    bool bom_ = false;
    QByteArray eol_ = "\r\n";  // for new lines: the file's first ending
    QByteArray bytes_;         // the file without its byte-order mark, then changed lines
    std::vector<Line> lines_;
    // Lookups go through hashes of case-folded names, so that a file of
    // millions of keys costs one pass to load and a step per lookup. Each
    // holds the first line or section whose name has that hash; names are
    // compared on the line itself, and a different name with the same hash
    // only makes that one lookup walk the lines after it. A hash costs a few
    // words per key, where a copy of each name would cost more than the file.
    std::vector<size_t> sectionHeaders_;    // the header line of each section, in order
    QHash<size_t, size_t> sectionsByName_;  // name hash -> first section
    // The first key line of that name in the section, counted from its
    // header; filled for a section when it is first looked in.
    mutable QHash<SectionKey, size_t> keysByName_;
    mutable QSet<size_t> indexedSections_;
};

// Parses an integer the way the settings are read: optional sign, then
// decimal, or hexadecimal after "$" or "0x" (up to 32 bits, wrapping).
std::optional<int> ParseIniInteger(const QString& text);

// True when the file exists and carries the read-only attribute (no write
// permission bit; checked on the bits because root may write anything).
bool IsReadOnlyFile(const QString& path);
// Creates an empty file when none exists; false when that fails.
bool EnsureFileExists(const QString& path);

}  // namespace qvb
