// Arbitrary bytes as the settings file: reads of a few keys, a write, a save
// and a read back. A save must keep every byte the write did not touch, and a
// write of the value already there must leave the file as it was.

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_file.h"
#include "settings/ini_file.h"

namespace {

using qvb::fuzz::Check;
using qvb::fuzz::ScratchFile;

const char* const kSections[] = {"Option", "ComDebug", "option", "New"};
const char* const kKeys[] = {"ComPort", "App_ESPOta", "comport", "SpiffSOffset"};

const ScratchFile& File() {
    static const ScratchFile file(QStringLiteral("t.ini"));
    return file;
}

// The decimal and the hexadecimal reading agree on every value either gives.
void CheckIntegerReading(const QString& text) {
    const auto value = qvb::ParseIniInteger(text);
    if (!value) {
        return;
    }
    Check(qvb::ParseIniInteger(QString::number(*value)) == value);
    const auto bits = static_cast<uint32_t>(*value);
    Check(qvb::ParseIniInteger(QStringLiteral("0x") + QString::number(bits, 16)) == value);
    Check(qvb::ParseIniInteger(QStringLiteral(" $") + QString::number(bits, 16) + ' ') == value);
}

// What the save changed lies within one line: after taking off what both
// files start and end with, the part of the file before the save holds no line end.
void CheckOnlyOneLineChanged(const QByteArray& before, const QByteArray& after) {
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    const QByteArray removed = before.mid(prefix, before.size() - prefix - suffix);
    Check(!removed.contains('\n'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvb::fuzz::Input in(data, size);
    const uint8_t choice = in.Byte();
    const int newValue = static_cast<int8_t>(in.Byte());
    const QString section = kSections[choice % std::size(kSections)];
    const QString key = kKeys[(choice >> 2) % std::size(kKeys)];
    const QByteArray original = in.Rest();
    File().Write(original);

    qvb::IniFile ini(File().Path());
    Check(ini.IsLoaded());
    const QString absent = QStringLiteral("\x01absent");
    const QString old = ini.ReadString(section, key, absent);
    CheckIntegerReading(old);
    CheckIntegerReading(ini.ReadString(QStringLiteral("Option"), QStringLiteral("ComSpeed"), {}));
    CheckIntegerReading(QString::fromUtf8(original));

    if (old != absent) {
        ini.WriteString(section, key, old);
        Check(ini.UpdateFile());
        Check(File().Read() == original);
    }

    ini.WriteInteger(section, key, newValue);
    Check(ini.UpdateFile());
    const QByteArray saved = File().Read();
    CheckOnlyOneLineChanged(original, saved);
    Check(qvb::IniFile(File().Path()).ReadInteger(section, key, newValue + 1) == newValue);
    return 0;
}
