#pragma once

#include <QByteArray>
#include <QString>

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
    enum class LineKind { Section, Key, Other };
    // A line and the ending it had: "\r\n", "\n", or none for a last line
    // without one. Hand-edited files mix endings, and each is kept. A run of
    // Other lines is one Line, so that the memory and time the file costs
    // follow its bytes, not its number of lines: blank lines as one (the
    // first one's text, then every byte after it in `end`), other text as
    // another (every line but the last one's ending in `text`).
    struct Line {
        QByteArray text;
        QByteArray end;
        LineKind kind = LineKind::Other;
    };
    void Parse(const QByteArray& content);
    void AddLine(QByteArrayView text, QByteArrayView end);
    bool EndsInBlankRun() const;
    qsizetype SkipBlankLines(const QByteArray& content, qsizetype start);
    std::optional<size_t> FindSection(const QString& section) const;
    // End of the section's lines (the next section header, or the end).
    size_t SectionEnd(size_t header) const;
    std::optional<KeyLine> FindKey(const QString& section, const QString& key) const;
    void InsertLine(size_t at, const QByteArray& text, LineKind kind);
    QString Decode(const QByteArray& bytes) const;
    QByteArray Encode(const QString& text) const;

    QString path_;
    bool loaded_ = true;
    bool tooLarge_ = false;
    bool utf8_ = true;
    bool bom_ = false;
    QByteArray eol_ = "\r\n";  // for new lines: the file's first ending
    std::vector<Line> lines_;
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
